/*
 * Tests CReturnTextGenerator, which builds a plain-text or JSON return string in two passes. First
 * the AddTextSize, AddTextSizeJson and AddFolderSizeJson calls add up the room needed. Then Alloc
 * reserves it, and the matching Add calls fill it in the same order. Finally sTexte hands out the
 * buffer, which the caller releases with free. In JSON mode the output sits inside an outer
 * object, values are escaped, and an item that does not fit is refused whole. Further tests cover
 * growing use without a sizing pass, the sTextOnly helpers, and reading the generated JSON back
 * with JsonBase.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/foundation/JsonBase.h"
#include "core/foundation/tests/GlobalTraceCapture.h"
#include "core/foundation/JsonItem.h"
#include "core/foundation/ReturnTextGenerator.h"

namespace {

// Buffers from sTexte and sTextOnly are released with free, so unique_ptr needs this deleter
// instead of its default delete.
struct FreeDeleter {
  void operator()(char* p) const { free(p); }
};
using Owned = std::unique_ptr<char, FreeDeleter>;

}  // namespace

TEST(CReturnTextGeneratorTest, TextModeTwoPasses) {
  CReturnTextGenerator gen(false);
  gen.AddTextSize("ab");
  // The input is six bytes but only three characters (c, ä, €), and the call returns 3. The
  // reserved size still counts bytes: GetSize below is 2 + 6 = 8.
  EXPECT_EQ(gen.AddTextSize("c\xC3\xA4\xE2\x82\xAC"), 3u);  // c, a-umlaut, euro sign
  // Alloc(0) reserves only what the sizing calls added up. The writing calls must then stay within
  // that sum.
  ASSERT_TRUE(gen.Alloc(0));
  EXPECT_TRUE(gen.AddText("ab"));
  EXPECT_TRUE(gen.AddText("c\xC3\xA4\xE2\x82\xAC"));
  EXPECT_EQ(gen.GetSize(), 8u);
  Owned result(gen.sTexte());
  EXPECT_STREQ(result.get(), "abc\xC3\xA4\xE2\x82\xAC");
}

// Sizes every item, including one that is later skipped, so the reserved room can exceed what is
// written.
TEST(CReturnTextGeneratorTest, JsonShapeWithFolderAndSkippedItem) {
  CRect rect;
  rect.left = 1;
  rect.top = -2;
  rect.right = 30;
  rect.bottom = 40;
  CReturnTextGenerator gen(true);
  gen.AddFolderSizeJson("Address");
  gen.AddTextSizeJson("Name1", "Muster GmbH");
  gen.AddTextSizeJson("City", "Berlin");
  gen.AddTextSizeJson("Empty", "");
  gen.AddTextSizeJson("Amount", "12.50", false, true);
  gen.AddTextSizeJson("Pages", "3");
  gen.AddTextSizeJson("Rate", "19.00");
  gen.AddTextSizeJson("Box", "1,-2,30,40");
  ASSERT_TRUE(gen.Alloc(0));
  EXPECT_TRUE(gen.AddFolderJson("Address", '{'));
  EXPECT_TRUE(gen.AddTextJson("Name1", "Muster GmbH"));
  EXPECT_TRUE(gen.AddTextJson("City", "Berlin"));
  EXPECT_TRUE(gen.CloseFolderJson('}'));
  // With the third argument true, an empty value is dropped together with its key. No comma or
  // line appears for "Empty" in the result.
  EXPECT_TRUE(gen.AddTextJson("Empty", "", true));
  // With this flag combination the value is written without quotes, as "Amount": 12.50 shows.
  EXPECT_TRUE(gen.AddTextJson("Amount", "12.50", false, false, true));
  EXPECT_TRUE(gen.AddIntJson("Pages", 3));
  EXPECT_TRUE(gen.AddDoubleJson("Rate", 19.0));
  // The rectangle is written as one quoted string in the order left, top, right, bottom, matching
  // the "1,-2,30,40" used for sizing.
  EXPECT_TRUE(gen.AddRectJson("Box", rect));
  Owned result(gen.sTexte());
  // The first item of each level follows its opening "{\n" directly, and every later item is
  // preceded by ",\n". The folder closes with "\n}" before the next comma.
  EXPECT_STREQ(result.get(),
               "{\n"
               "\"Address\":\n{\n"
               "\"Name1\": \"Muster GmbH\",\n"
               "\"City\": \"Berlin\"\n}"
               ",\n\"Amount\": 12.50"
               ",\n\"Pages\": 3"
               ",\n\"Rate\": 19.00"
               ",\n\"Box\": \"1,-2,30,40\""
               "\n}");
}

TEST(CReturnTextGeneratorTest, EmptyJsonObject) {
  CReturnTextGenerator gen(true);
  ASSERT_TRUE(gen.Alloc(0));
  Owned result(gen.sTexte());
  EXPECT_STREQ(result.get(), "{\n\n}");
}

TEST(CReturnTextGeneratorTest, EscapesEveryControlCharacter) {
  const char* pValue = "a/b\"c\\d\n\t\x01\x1F\x7F\xC3\xA4";
  CReturnTextGenerator gen(true);
  // Five named escapes add one byte each, the two \u00XX forms five each.
  EXPECT_EQ(CReturnTextGenerator::_TextLenJsonEscaped(pValue), strlen(pValue) + 5 + 2 * 5);
  gen.AddTextSizeJson("T", pValue);
  ASSERT_TRUE(gen.Alloc(0));
  EXPECT_TRUE(gen.AddTextJson("T", pValue));
  Owned result(gen.sTexte());
  EXPECT_STREQ(result.get(), "{\n\"T\": \"a\\/b\\\"c\\\\d\\n\\t\\u0001\\u001F\x7F\xC3\xA4\"\n}");
}

// Room is reserved for "A" only, so the 100-byte value and the following folder are both refused.
// Nothing of either appears in the output, which stays valid JSON.
TEST(CReturnTextGeneratorTest, ItemThatDoesNotFitIsLeftOutWhole) {
  CGlobalTraceCapture trace(1);
  CReturnTextGenerator gen(true);
  gen.AddTextSizeJson("A", "1");
  ASSERT_TRUE(gen.Alloc(0));
  EXPECT_TRUE(gen.AddTextJson("A", "1"));
  EXPECT_FALSE(gen.AddTextJson("Long", std::string(100, 'x').c_str()));
  EXPECT_FALSE(gen.AddFolderJson("AlsoTooLongForTheRest", '{'));
  Owned result(gen.sTexte());
  EXPECT_STREQ(result.get(), "{\n\"A\": \"1\"\n}");
  EXPECT_NE(trace.Content().find("CReturnTextGenerator::AddTextJson will hinter Ende schreiben."), std::string::npos);
}

// Three bytes were reserved. After "ab" only one is left, so "cd" is refused and leaves the buffer
// unchanged, while "c" fills it exactly.
TEST(CReturnTextGeneratorTest, TextModeRefusesOverlongText) {
  CReturnTextGenerator gen(false);
  gen.AddTextSize("abc");
  ASSERT_TRUE(gen.Alloc(0));
  EXPECT_TRUE(gen.ConcatText("ab", 0));
  EXPECT_FALSE(gen.ConcatText("cd", 1));
  EXPECT_TRUE(gen.ConcatText("c", 0));
  Owned result(gen.sTexte());
  EXPECT_STREQ(result.get(), "abc");
}

// Without a sizing pass or Alloc, the Append calls grow the buffer themselves. A formatted result
// longer than 2000 bytes is kept whole.
TEST(CReturnTextGeneratorTest, GrowingUseKeepsLongFormattedTexts) {
  CReturnTextGenerator gen(false);
  std::string sLong(2000, 'z');
  EXPECT_TRUE(gen.AppendText("start:"));
  EXPECT_TRUE(gen.AppendTextFormat("%s|%d", sLong.c_str(), 42));
  Owned result(gen.sTexte());
  EXPECT_EQ(std::string(result.get()), "start:" + sLong + "|42");
}

// sTextOnly returns nullptr for nullptr, but for "" it returns an allocated empty string.
TEST(CReturnTextGeneratorTest, TextOnly) {
  CReturnTextGenerator gen(false);
  EXPECT_EQ(gen.sTextOnly(nullptr), nullptr);
  Owned empty(gen.sTextOnly(""));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  // Single-byte input is converted to UTF-8: FC becomes C3 BC and DF becomes C3 9F, while ASCII
  // stays one byte.
  Owned converted(
      gen.sTextOnlyAnsi("Gr\xFC\xDF"
                        "e"));
  EXPECT_STREQ(converted.get(),
               "Gr\xC3\xBC\xC3\x9F"
               "e");
}

// The builder writes "Items" and "Key0", but the reader is queried with lowercase names. The test
// relies on that lookup matching.
TEST(CReturnTextGeneratorTest, ReaderReadsBuilderOutputBackExactly) {
  const char* kTexts[] = {"plain",        "back\\slash\\",        "quote\"d", "a/b", "line\nfeed\r\ttab",
                          "\x01\x02\x1F", "\xC3\xA4\xE2\x82\xAC", ""};
  CReturnTextGenerator gen(true);
  gen.AddFolderSizeJson("Items");
  int i = 0;
  for (const char* pText : kTexts) gen.AddTextSizeJson(("Key" + std::to_string(i++)).c_str(), pText);
  ASSERT_TRUE(gen.Alloc(0));
  ASSERT_TRUE(gen.AddFolderJson("Items", '{'));
  i = 0;
  for (const char* pText : kTexts) ASSERT_TRUE(gen.AddTextJson(("Key" + std::to_string(i++)).c_str(), pText));
  ASSERT_TRUE(gen.CloseFolderJson('}'));
  Owned json(gen.sTexte());

  JsonBase reader;
  // On a parse failure the generated text is streamed into the failure message.
  ASSERT_TRUE(reader.Read(json.get(), false)) << json.get();
  JsonItem* pItems = reader.pRoot()->GetValue("items");
  ASSERT_NE(pItems, nullptr);
  i = 0;
  for (const char* pText : kTexts) {
    std::string sName = "key" + std::to_string(i++);
    SCOPED_TRACE(sName);
    EXPECT_STREQ(pItems->GetValueString(sName.c_str()).c_str(), pText);
  }
}
