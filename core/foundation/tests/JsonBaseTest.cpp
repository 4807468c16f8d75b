/*
 * Checks JsonBase, which reads JSON text into a tree of JsonItem nodes reached through pRoot, and
 * the lookups on those nodes. GetValue and GetValueString match keys ignoring case at one level;
 * the deep flag searches through array elements but, as tested here, not into an object held by a
 * key. Escapes in strings become UTF-8, numbers, true and null are kept as their text, and a
 * failed read still leaves a root holding what was parsed before the fault. Nesting beyond
 * kMaxDepth is refused.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/foundation/JsonBase.h"
#include "core/foundation/JsonItem.h"
#include "core/foundation/tests/GlobalTraceCapture.h"

namespace {

// Root object with five keys, among them a nested object under Address and a three-element array
// under Flags.
const char* kPayment =
    "{\n"
    "\"Amount\": \"12.50\",\n"
    "\"Address\":\n{\n"
    "\"Name1\": \"Muster GmbH\",\n"
    "\"IBAN\": \"DE02120300000000202051\"\n}"
    ",\n\"Pages\": 3,\n"
    "\"Flags\":\n[\ntrue, null, 12.5\n]"
    ",\n\"Date\": \"2024-03-05\""
    "\n}";

}  // namespace

TEST(JsonBaseTest, LooksUpKeysIgnoringCase) {
  JsonBase reader;
  ASSERT_TRUE(reader.Read(kPayment, false));
  JsonItem* pRoot = reader.pRoot();
  ASSERT_EQ(pRoot->nTyp(), JsonItem::eObject);
  EXPECT_EQ(pRoot->Items().size(), 5u);
  EXPECT_STREQ(pRoot->GetValueString("amount").c_str(), "12.50");
  // The number 3 comes back as its text.
  EXPECT_STREQ(pRoot->GetValueString("pages").c_str(), "3");
  EXPECT_STREQ(pRoot->GetValueString("DATE").c_str(), "2024-03-05");
  // IBAN sits in the object that the key Address holds: neither lookup enters it.
  EXPECT_STREQ(pRoot->GetValueString("iban").c_str(), "");
  EXPECT_STREQ(pRoot->GetValueString("iban", true).c_str(), "");
  // A key whose value is an object gives no text.
  EXPECT_STREQ(pRoot->GetValueString("Address").c_str(), "");

  JsonItem* pAddress = pRoot->GetValue("address");
  ASSERT_NE(pAddress, nullptr);
  EXPECT_EQ(pAddress->nTyp(), JsonItem::eObject);
  // An object held by a root key sits at level 1.
  EXPECT_EQ(pAddress->nEbene(), 1);
  EXPECT_STREQ(pAddress->GetValueString("iban").c_str(), "DE02120300000000202051");
  // A missing key gives nullptr.
  EXPECT_EQ(pRoot->GetValue("missing"), nullptr);
}

TEST(JsonBaseTest, ArrayOfBareValuesEndsAtItsBracket) {
  JsonBase reader;
  ASSERT_TRUE(reader.Read(kPayment, false));
  JsonItem* pFlags = reader.pRoot()->GetValue("Flags");
  ASSERT_NE(pFlags, nullptr);
  ASSERT_EQ(pFlags->nTyp(), JsonItem::eArray);
  ASSERT_EQ(pFlags->Items().size(), 3u);
  const char* kExpected[] = {"true", "null", "12.5"};
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(pFlags->Items()[i]->nTyp(), JsonItem::eValue);
    // Bare array elements are value items, and the empty key reads a value item's own text.
    EXPECT_STREQ(pFlags->Items()[i]->GetValueString("").c_str(), kExpected[i]);
  }
}

TEST(JsonBaseTest, DeepSearchFollowsChildrenLists) {
  JsonBase reader;
  ASSERT_TRUE(reader.Read("[{\"a\": \"1\"}, {\"b\": \"2\"}]", false));
  JsonItem* pRoot = reader.pRoot();
  // b lies in the second object of the root array, so only the deep search finds it.
  EXPECT_STREQ(pRoot->GetValueString("b", true).c_str(), "2");
  EXPECT_STREQ(pRoot->GetValueString("b", false).c_str(), "");
}

TEST(JsonBaseTest, SingleObjectInsideIsSearchedWithoutDeep) {
  JsonBase reader;
  ASSERT_TRUE(reader.Read("[{\"a\": \"1\"}]", false));
  // With one object in the root array its keys are found without the deep flag, case ignored.
  EXPECT_STREQ(reader.pRoot()->GetValueString("A").c_str(), "1");
}

TEST(JsonBaseTest, DecodesEscapes) {
  struct Case {
    const char* pJson;
    const char* pExpected;
  };
  const Case cases[] = {
      {"{\"k\": \"say \\\"hi\\\"\"}", "say \"hi\""},
      {"{\"k\": \"a\\/b\\\\\"}", "a/b\\"},
      {"{\"k\": \"\\b\\f\\n\\r\\t\"}", "\b\f\n\r\t"},
      {"{\"k\": \"\\u0001\\u00e4\\u20AC\"}", "\x01\xC3\xA4\xE2\x82\xAC"},
      {"{\"k\": \"\\ud83d\\ude00\"}", "\xF0\x9F\x98\x80"},
      // Not decodable: kept as written.
      {"{\"k\": \"\\q\\u12\\u0000\"}", "\\q\\u12\\u0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pJson);
    JsonBase reader;
    ASSERT_TRUE(reader.Read(c.pJson, false));
    EXPECT_STREQ(reader.pRoot()->GetValueString("k").c_str(), c.pExpected);
  }
}

TEST(JsonBaseTest, UnparsableInputFailsButKeepsWhatWasRead) {
  struct Case {
    const char* pJson;
    const char* pKept;  // value of key "a" read before the fault, or ""
  };
  const Case cases[] = {
      {"", ""},
      {"{\"a\": \"1\", \"b\": \"2\"", "1"},        // stops in the middle of the object
      {"{\"a\": \"1\", \"b\": \"unclosed}", "1"},  // string without closing quote
      {"{\"a\": \"1\"}}", "1"},                    // text after the object
      {"{\"a\": \"1\" \"b\"}", "1"},               // missing comma
      {"{\"a\": }", ""},                           // key without value
      {"[1, 2", ""},                               // unclosed array
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pJson);
    JsonBase reader;
    // Each broken input makes Read return false, but a root remains and holds values parsed before
    // the fault, e.g. "1" for a when the object is never closed.
    EXPECT_FALSE(reader.Read(c.pJson, false));
    ASSERT_NE(reader.pRoot(), nullptr);
    EXPECT_STREQ(reader.pRoot()->GetValueString("a").c_str(), c.pKept);
  }
  JsonBase reader;
  // A null text fails too.
  EXPECT_FALSE(reader.Read(nullptr, false));
  // Captured at level 3 only after the null read, so the trace holds just the unclosed string's
  // message.
  CGlobalTraceCapture trace(3);
  EXPECT_FALSE(reader.Read("{\"a\": \"open", false));
  EXPECT_NE(trace.Content().find("Json TookenTyp::Unknown Highkomma"), std::string::npos);
}

TEST(JsonBaseTest, BoundsNestingDepth) {
  auto nested = [](int nDepth) {
    std::string s;
    for (int i = 0; i < nDepth; i++) s += "{\"k\": ";
    s += "\"v\"";
    for (int i = 0; i < nDepth; i++) s += "}";
    return s;
  };
  JsonBase reader;
  // Exactly kMaxDepth nested objects are read; one more makes Read fail.
  EXPECT_TRUE(reader.Read(nested(JsonBase::kMaxDepth).c_str(), false));
  EXPECT_FALSE(reader.Read(nested(JsonBase::kMaxDepth + 1).c_str(), false));
  // Unclosed brackets far past the limit fail as well.
  EXPECT_FALSE(reader.Read(std::string(100000, '[').c_str(), false));
}

TEST(JsonBaseTest, BareValuesAndEmptyObject) {
  JsonBase reader;
  // The reader is reused; each check looks only at the tree of the latest Read.
  EXPECT_TRUE(reader.Read("{}", false));
  EXPECT_EQ(reader.pRoot()->nTyp(), JsonItem::eObject);
  EXPECT_TRUE(reader.Read("{\"n\": 12.5, \"t\": true, \"z\": null}", false));
  EXPECT_STREQ(reader.pRoot()->GetValueString("n").c_str(), "12.5");
  EXPECT_STREQ(reader.pRoot()->GetValueString("t").c_str(), "true");
  EXPECT_STREQ(reader.pRoot()->GetValueString("z").c_str(), "null");
  EXPECT_TRUE(reader.Read("12", false));
  // A top-level bare value becomes the root and is read with the empty key.
  EXPECT_STREQ(reader.pRoot()->GetValueString("").c_str(), "12");
}
