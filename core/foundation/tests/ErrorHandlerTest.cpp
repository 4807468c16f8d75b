/*
 * Checks CErrorHandler, which keeps one error code and text per handler and, on SetLastError, also
 * writes a trace line, publishes the error through the shared publisher and passes it to the
 * host's report callback. The fixture sends that callback into g_hookCalls, points the tracer at
 * memory through m_trace, and clears the published error and the publisher's base path. Every test
 * therefore starts with no trace, no hook calls and nothing published. The tests check which side
 * effects each entry point skips, how text is converted and cut, and that code and text stay
 * paired under concurrent writers.
 */
#include "core/foundation/ErrorHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/foundation/ErrorPublisher.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/tests/GlobalTraceCapture.h"

namespace {

// Start of every trace line the tests expect; the text appended after it brings its own leading
// space before ERROR.
constexpr const char* kErrorLinePrefix = "2.01 3:04:05 ";

// One recorded hook call, with the C strings copied into std::string so they outlive the call.
struct SHookCall {
  uint32_t nCode;
  std::string sClass, sMessage, sDetail;
};
std::vector<SHookCall> g_hookCalls;

// Registered as the host's report callback in the fixture; appending each call lets tests count
// calls and check every argument in order.
void RecordAppCenterReport(uint32_t nCode, const char* szClass, const char* szMessage, const char* szDetail) {
  g_hookCalls.push_back({nCode, szClass, szMessage, szDetail});
}

class CErrorHandlerTest : public ::testing::Test {
 protected:
  // Publishing code 0 with empty text and clearing g_hookCalls after registering the hook keep an
  // earlier test's published error or report out of this one; the class name set here is the one
  // every trace line and hook call names.
  CErrorHandlerTest() {
    SHostCallbacks callbacks;
    callbacks.pfnSendToAppCenter = RecordAppCenterReport;
    SetHostCallbacks(callbacks);
    g_hookCalls.clear();
    DefaultErrorPublisher().PublishError(0, "");
    DefaultErrorPublisher().SetBasePath("");
    m_handler.SetClassName("CImageManager");
  }
  // Unregisters the hook and empties the base path so neither outlives the fixture.
  ~CErrorHandlerTest() override {
    SetHostCallbacks(SHostCallbacks());
    DefaultErrorPublisher().SetBasePath("");
  }

  // Reads the shared published error into a 512-byte buffer and returns its text; the code goes to
  // pnCode only when the caller passes one.
  static std::string Published(uint32_t* pnCode = nullptr) {
    char szText[512];
    uint32_t nCode = ErrorPublisher().ReadPublishedError(szText, sizeof(szText));
    if (pnCode) *pnCode = nCode;
    return szText;
  }

  // Declared before m_handler, so the tracer is redirected before the handler exists and is
  // restored only after the handler is destroyed.
  CGlobalTraceCapture m_trace;
  CErrorHandler m_handler;
};

TEST_F(CErrorHandlerTest, CodeZeroOnlyClears) {
  m_handler.SetLastError(eFailed, "old");
  // Clearing trace and hook records after the first error leaves only what the code-0 call does.
  m_trace.Clear();
  g_hookCalls.clear();
  // Code 0 clears code and text and returns true; the format and its argument are dropped, and
  // nothing is traced or reported.
  EXPECT_TRUE(m_handler.SetLastError(eNoError, "ignored %d", 1));
  EXPECT_EQ(m_handler.nLastError(), 0u);
  EXPECT_STREQ(m_handler.sLastError(), "");
  EXPECT_EQ(m_trace.Content(), "");
  EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(CErrorHandlerTest, StoresTracesPublishesAndReports) {
  // An error returns false. Single non-ASCII bytes in the format come out as two-byte UTF-8
  // sequences in the stored, traced, published and reported text alike, as szUtf8 spells out.
  EXPECT_FALSE(m_handler.SetLastError(eInvalidData, "Gr\xF6\xDF" "e %d ung\xFCltig", 42));
  const char* szUtf8 = "Gr\xC3\xB6\xC3\x9F" "e 42 ung\xC3\xBCltig";
  EXPECT_EQ(m_handler.nLastError(), 7u);
  EXPECT_STREQ(m_handler.sLastError(), szUtf8);
  // Trace line: prefix, ERROR, class name with SetLastError, the code, then the converted text.
  EXPECT_EQ(m_trace.Content(), std::string(kErrorLinePrefix) + " ERROR CImageManager::SetLastError 7 " + szUtf8 + "\n");
  uint32_t nCode = 0;
  EXPECT_EQ(Published(&nCode), szUtf8);
  EXPECT_EQ(nCode, 7u);
  ASSERT_EQ(g_hookCalls.size(), 1u);
  EXPECT_EQ(g_hookCalls[0].nCode, 7u);
  EXPECT_EQ(g_hookCalls[0].sClass, "CImageManager");
  EXPECT_EQ(g_hookCalls[0].sMessage, szUtf8);
  // The plain variant hands the hook an empty detail.
  EXPECT_EQ(g_hookCalls[0].sDetail, "");
}

TEST_F(CErrorHandlerTest, ArgumentsAreInsertedAsTheyAre) {
  // The %s argument is inserted untouched: its % signs are not formatted again and its non-ASCII
  // byte stays one byte, unlike bytes in the format itself.
  m_handler.SetLastError(eFailed, "file %s", "%s%n\xE4");
  EXPECT_STREQ(m_handler.sLastError(), "file %s%n\xE4");
}

TEST_F(CErrorHandlerTest, HidesTheDataFolderForFileCodes) {
  const std::string sBase = "/home/user/Library/Velunora";
  DefaultErrorPublisher().SetBasePath(sBase.c_str());
  struct {
    uint32_t nCode;
    std::string sText;
    std::string sStored;
  } cases[] = {
      {eFailed, "open " + sBase + "/database/MainDB.dat failed", "open .../database/MainDB.dat failed"},
      {eNotFound, sBase + "/a " + sBase + "/b", ".../a " + sBase + "/b"},  // first occurrence only
      {eNotMovedIntoPlace, "x" + sBase + "y", "x...y"},
      {eInvalidData, "open " + sBase + "/x", "open " + sBase + "/x"},
      {eFailed, "ends with " + sBase, "ends with " + sBase},
  };
  // In these cases the base path turns into "..." for eFailed, eNotFound and eNotMovedIntoPlace,
  // at its first occurrence and only when more text follows it; eInvalidData text and a text
  // ending in the path are stored unchanged. E.g. "open <base>/database/MainDB.dat failed" is
  // stored as "open .../database/MainDB.dat failed".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sText);
    m_trace.Clear();
    m_handler.SetLastError(c.nCode, "%s", c.sText.c_str());
    EXPECT_EQ(m_handler.sLastError(), c.sStored);
    EXPECT_EQ(Published(), c.sStored);
    EXPECT_NE(m_trace.Content().find(c.sText), std::string::npos);  // the trace keeps the path
  }
  // With the base path empty again nothing is replaced, even for eFailed.
  DefaultErrorPublisher().SetBasePath("");
  m_handler.SetLastError(eFailed, "%s", ("open " + sBase + "/x").c_str());
  EXPECT_EQ(m_handler.sLastError(), "open " + sBase + "/x");
}

TEST_F(CErrorHandlerTest, NothingChangedAndPasswordRuleSkipTheHook) {
  // Codes 9 and 12 are the only ones in this list that make no hook call; every other code reaches
  // the hook once, in call order.
  for (uint32_t nCode : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 16u, 18u, 19u, 21u, 22u, 23u})
    m_handler.SetLastError(nCode, "e");
  std::vector<uint32_t> hooked;
  for (const auto& call : g_hookCalls) hooked.push_back(call.nCode);
  EXPECT_EQ(hooked, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 16, 18, 19, 21, 22, 23}));
}

TEST_F(CErrorHandlerTest, HandlerWithPublishingOffKeepsItsErrorToItself) {
  m_handler.SetLastError(eFailed, "published");
  // A second handler with publishing off keeps its error without overwriting what m_handler
  // published.
  CErrorHandler database;
  database.SetPublishError(false);
  database.SetLastError(eInvalidState, "own error");
  EXPECT_EQ(Published(), "published");
  EXPECT_STREQ(database.sLastError(), "own error");
}

TEST_F(CErrorHandlerTest, DetailsVariantStoresTheDetail) {
  // The detail becomes the stored text, the message is converted to UTF-8, and the trace line
  // carries message then detail; the hook gets the two separately.
  EXPECT_FALSE(m_handler.SetLastErrorDetails(eFailed, "Schlie\xDF" "en", "Len:%d", 5));
  EXPECT_STREQ(m_handler.sLastError(), "Len:5");
  EXPECT_EQ(m_trace.Content(), std::string(kErrorLinePrefix) + " ERROR CImageManager::SetLastError 1 Schlie\xC3\x9F" "en Len:5\n");
  ASSERT_EQ(g_hookCalls.size(), 1u);
  EXPECT_EQ(g_hookCalls[0].sMessage, "Schlie\xC3\x9F" "en");
  EXPECT_EQ(g_hookCalls[0].sDetail, "Len:5");
}

TEST_F(CErrorHandlerTest, TextIdVariantUsesTheCurrentLanguage) {
  TextResourcen().SetSprache("en");
  // The text-id overload looks the text up in the language last set by SetSprache and fills it
  // with the following arguments.
  m_handler.SetLastError(ePasswordRule, CTextResourcen::eTextPasswordMinLength, 8);
  EXPECT_STREQ(m_handler.sLastError(), "The password must contain at least 8 characters.");
  TextResourcen().SetSprache("de");
  m_handler.SetLastError(ePasswordRule, CTextResourcen::eTextPasswordMinUpper, 1);
  EXPECT_STREQ(m_handler.sLastError(), "Das Passwort muss mindestens 1 Gro\xC3\x9F" "buchstaben enthalten.");
  // UTF-8 entries are not converted a second time.
  m_handler.SetLastError(eFailed, CTextResourcen::eTextHigher);
  EXPECT_STREQ(m_handler.sLastError(), "h\xC3\xB6her");
  // Only the eFailed call reached the hook; both ePasswordRule errors were kept from it.
  EXPECT_TRUE(g_hookCalls.size() == 1u && g_hookCalls[0].nCode == 1u);
}

TEST_F(CErrorHandlerTest, CopiesAnotherHandlersError) {
  CErrorHandler other;
  other.SetLastError(eNotFound, "missing");
  m_trace.Clear();
  g_hookCalls.clear();
  DefaultErrorPublisher().PublishError(0, "");
  // Copying another handler's error stores its code and text and traces it, but neither calls the
  // hook nor publishes, so the published text stays empty after the reset above; it returns false
  // because the copied code is nonzero.
  EXPECT_FALSE(m_handler.SetLastError(other));
  EXPECT_EQ(m_handler.nLastError(), 4u);
  EXPECT_STREQ(m_handler.sLastError(), "missing");
  EXPECT_EQ(m_trace.Content(), std::string(kErrorLinePrefix) + " ERROR CImageManager::SetLastError 4 missing\n");
  EXPECT_TRUE(g_hookCalls.empty());
  EXPECT_EQ(Published(), "");

  CErrorHandler clean;
  // Copying a handler with no error clears this one and returns true.
  EXPECT_TRUE(m_handler.SetLastError(clean));
  EXPECT_EQ(m_handler.nLastError(), 0u);
}

TEST_F(CErrorHandlerTest, CutsTextAt511BytesWithoutSplittingACharacter) {
  std::string sLong(510, 'a');
  // 510 bytes plus a two-byte character would need 512; the limit is 511, so the whole character
  // is dropped and 510 bytes remain.
  m_handler.SetLastError(eFailed, "%s\xFC", sLong.c_str());  // ü becomes two bytes: 512 in all
  EXPECT_EQ(std::string(m_handler.sLastError()), sLong);
  std::string sExact(600, 'b');
  m_handler.SetLastError(eFailed, "%s", sExact.c_str());
  // Plain ASCII is cut at exactly 511 bytes.
  EXPECT_EQ(std::string(m_handler.sLastError()), sExact.substr(0, 511));
  // RouteLastError keeps the same 511-byte limit.
  m_handler.RouteLastError(eInvalidState, sExact.c_str());
  EXPECT_EQ(std::string(m_handler.sLastError()).size(), 511u);
}

TEST_F(CErrorHandlerTest, RouteAndResetTouchNothingElse) {
  // RouteLastError sets code and text only, with no trace line, hook call or published error, and
  // ResetLastError clears both with no side effect either.
  m_handler.RouteLastError(eInvalidData, "routed");
  EXPECT_EQ(m_handler.nLastError(), 7u);
  m_handler.ResetLastError();
  EXPECT_EQ(m_handler.nLastError(), 0u);
  EXPECT_STREQ(m_handler.sLastError(), "");
  EXPECT_EQ(m_trace.Content(), "");
  EXPECT_TRUE(g_hookCalls.empty());
  EXPECT_EQ(Published(), "");
}

TEST_F(CErrorHandlerTest, ClassNameKeeps19Characters) {
  // Names longer than 19 characters keep their first 19; isClass compares with the stored name
  // case-sensitively.
  m_handler.SetClassName("ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_STREQ(m_handler.sClassName(), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_TRUE(m_handler.isClass("ABCDEFGHIJKLMNOPQRS"));
  EXPECT_FALSE(m_handler.isClass("abcdefghijklmnopqrs"));
}

TEST_F(CErrorHandlerTest, DumpBytesReportsTheFirstHundredBytesInHex) {
  std::vector<uint8_t> bytes(120, 0xA5);
  bytes[0] = 0x01;
  // DumpBytes stores code 7 and returns false; its %s receives the first 100 of the 120 bytes as
  // two uppercase hex digits each, here 01 followed by 99 times A5.
  EXPECT_FALSE(m_handler.DumpBytes("bad header %s", bytes.data(), 120));
  EXPECT_EQ(m_handler.nLastError(), 7u);
  EXPECT_EQ(std::string(m_handler.sLastError()), "bad header 01" + [] {
    std::string s;
    for (int i = 0; i < 99; ++i) s += "A5";
    return s;
  }());
  // With a length of zero the %s gets an empty string.
  m_handler.DumpBytes("none %s", bytes.data(), 0);
  EXPECT_STREQ(m_handler.sLastError(), "none ");
}

// Publishers on several threads: a reader never sees one error's code beside another's text.
TEST_F(CErrorHandlerTest, PublishedCodeAlwaysMatchesItsText) {
  // Writer n publishes code n with 100·n copies of digit n, so each code allows exactly one text
  // beside it.
  std::vector<std::thread> writers;
  for (uint32_t nCode = 1; nCode <= 4; ++nCode) {
    writers.emplace_back([nCode] {
      std::string sText(100 * nCode, static_cast<char>('0' + nCode));
      for (int i = 0; i < 300; ++i) ErrorPublisher().PublishError(nCode, sText.c_str());
    });
  }
  for (int i = 0; i < 2000; ++i) {
    uint32_t nCode = 0;
    std::string sText = Published(&nCode);
    // Code 0 can only be the fixture's reset, seen before the first write lands, and is skipped.
    if (nCode != 0) {
      ASSERT_EQ(sText, std::string(100 * nCode, static_cast<char>('0' + nCode)));
    }
  }
  for (auto& t : writers) t.join();
}

// One handler set by several threads at once, as the SDK object is by the flat calls of a host's
// threads and the library's workers: every copy holds one error's code with that error's own text,
// and a copied handler takes over one whole error too.
TEST_F(CErrorHandlerTest, CopyHoldsOneErrorWhileThreadsSetOthers) {
  SetHostCallbacks(SHostCallbacks());  // the recording hook is for one thread
  // With publishing off, the threads contend only for the handler's own code and text.
  m_handler.SetPublishError(false);
  auto TextOf = [](uint32_t nCode) { return std::string(60 * nCode, static_cast<char>('0' + nCode)); };
  std::vector<std::thread> writers;
  for (uint32_t nCode = 1; nCode <= 4; ++nCode) {
    writers.emplace_back([this, nCode, sText = TextOf(nCode)] {
      for (int i = 0; i < 300; ++i) {
        // Each writer cycles through SetLastError, RouteLastError and ResetLastError, so readers
        // meet set errors and cleared states alike.
        if (i % 3 == 0) m_handler.SetLastError(nCode, "%s", sText.c_str());
        if (i % 3 == 1) m_handler.RouteLastError(nCode, sText.c_str());
        if (i % 3 == 2) m_handler.ResetLastError();
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // kMaxErrorText + 1 leaves room for the terminator after the longest stored text.
    char szText[kMaxErrorText + 1];
    uint32_t nCode = m_handler.CopyLastError(szText, sizeof(szText));
    // Code 0 must come with empty text, any other code with exactly that writer's text.
    ASSERT_EQ(szText, nCode == 0 ? std::string() : TextOf(nCode));
    // The copy constructor must take code and text from the same moment too.
    CErrorHandler copy(m_handler);
    nCode = copy.CopyLastError(szText, sizeof(szText));
    ASSERT_EQ(szText, nCode == 0 ? std::string() : TextOf(nCode));
  }
  for (auto& t : writers) t.join();
}

}  // namespace
