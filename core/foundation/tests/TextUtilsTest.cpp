/*
 * Checks the C-string helpers: bounded copy, in-place trim and upper-casing, UTF-8 counting and
 * search, and case-insensitive comparison. It also covers matching a buffer against an upper-case
 * key, the dump text builders and the host buffer allocator. Most helpers are also called with
 * null, where they give an empty result or leave their target as it is.
 */
#include "core/foundation/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "core/foundation/DumpBase.h"

namespace {

TEST(TextUtilsTest, BoundedCopyAlwaysTerminates) {
  char target[20];
  memset(target, 'x', sizeof(target));
  // A 30-character source copied into 20 bytes keeps 19 characters and puts the terminator in the
  // last byte.
  strcpycut(target, "0123456789abcdefghijklmnopqrst", sizeof(target));
  EXPECT_EQ(std::string(target), "0123456789abcdefghi");

  char padded[8];
  memset(padded, 'x', sizeof(padded));
  strcpycut(padded, "ab", sizeof(padded));
  // After a short source, the rest of the target is filled with zeros rather than left as it was.
  for (size_t i = 2; i < sizeof(padded); ++i) EXPECT_EQ(padded[i], '\0');

  strcpycut(padded, nullptr, sizeof(padded));
  EXPECT_STREQ(padded, "ab");
}

TEST(TextUtilsTest, TrimsAndUpperCasesInPlace) {
  char blanks[] = "   ";
  Trim(blanks);
  EXPECT_STREQ(blanks, "");
  char text[] = "  a b ";
  Trim(text);
  EXPECT_STREQ(text, "a b");
  char word[] = "gr\xC3\xBC\xC3\x9F" "e";
  ToUpper(word);
  EXPECT_STREQ(word, "GR\xC3\x9C\xC3\x9F" "E");
  Trim(nullptr);
  ToUpper(nullptr);
}

TEST(TextUtilsTest, CountsAndFindsUtf8Characters) {
  // Seven bytes: three single bytes plus two two-byte sequences, each counted once, give 5.
  EXPECT_EQ(strlenUTF8("Gr\xC3\xBC\xC3\x9F" "e"), 5u);
  EXPECT_EQ(strlenUTF8("\xD0\x96"), 2u);  // D0 is no valid lead under the length rule
  EXPECT_EQ(strlenUTF8("\xE2\x82\xAC"), 1u);
  EXPECT_EQ(strlenUTF8(nullptr), 0u);
  EXPECT_EQ(strlenUTF8("ab\xE2"), 3u);  // cut sequence: never reads past the end

  const char* szText = "x\xC3\xA4y\xE2\x82\xAC";
  int nLen = 0;
  // Offsets in szText: x at 0, a two-byte sequence at 1, y at 3 and a three-byte sequence at 4.
  // The byte length of the match comes back in nLen.
  EXPECT_EQ(strChrUTF8(szText, "\xE2\x82\xAC", &nLen), szText + 4);
  EXPECT_EQ(nLen, 3);
  EXPECT_EQ(strChrUTF8(szText, "\xC3\xA4", &nLen), szText + 1);
  EXPECT_EQ(nLen, 2);
  EXPECT_EQ(strChrUTF8(szText, "\xC3\xB6", &nLen), nullptr);
  EXPECT_EQ(strChrUTF8(szText, "\xF0\x9F\x98\x80", &nLen), nullptr);
  EXPECT_EQ(strChrUTF8("a\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", &nLen), nullptr);  // no valid lead

  EXPECT_EQ(LastCharUTF8(szText), szText + 4);
  EXPECT_EQ(LastCharUTF8(""), nullptr);
  const char* szInvalid = "a\xF0\x9F\x98\x80";
  // The four bytes after the a are not taken as a character, so the last character found is the a
  // at offset 0. An empty string gives null.
  EXPECT_EQ(LastCharUTF8(szInvalid), szInvalid);
}

TEST(TextUtilsTest, ComparesIgnoringCase) {
  EXPECT_TRUE(VelunoraStringIsEqual("abc", "ABC"));
  EXPECT_FALSE(VelunoraStringIsEqual("abc", nullptr));
  EXPECT_TRUE(VelunoraStringIsEqual(nullptr, nullptr));
  EXPECT_FALSE(VelunoraStringIsEqual("abc", "abcd"));
  EXPECT_EQ(VelunoraStricmp("Abc", "aBC"), 0);
  EXPECT_LT(VelunoraStricmp("abc", "abd"), 0);
  EXPECT_GT(VelunoraStricmp("abcd", "ABC"), 0);
  EXPECT_EQ(VelunoraStrlen(nullptr), 0u);
}

// The buffer may hold more than the key and may be in lower case. A key longer than the buffer
// fails, and so does an nMin of 40, which is larger than the key, even where the text matches.
TEST(TextUtilsTest, MatchesBufferAgainstUpperCaseKey) {
  struct {
    const char* szBuffer;
    const char* szKey;
    uint32_t nMin;
    bool bEqual;
  } cases[] = {
      {"\xC3\x84RZTE und mehr", "\xC3\x84RZTE", 5, true},
      {"\xC3\xA4rzte und mehr", "\xC3\x84RZTE", 5, true},
      {"\xC3\xA4rzte", "\xC3\x84RZTIN", 5, false},
      {"\xC3\xA4rzte", "\xC3\x84RZTE", 40, false},
      {"ab", "ABC", 0, false},
      {"\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szKey);
    EXPECT_EQ(VelunoraBufferStringIsEqualSecondIsUpper(c.szBuffer, c.szKey, c.nMin), c.bEqual);
  }
  EXPECT_TRUE(VelunoraBufferStringIsEqualSecondIsUpper(nullptr, nullptr, 0));
  EXPECT_FALSE(VelunoraBufferStringIsEqualSecondIsUpper("A", nullptr, 0));
}

TEST(TextUtilsTest, BuildsDumpTexts) {
  const uint32_t values[] = {1, 2, 0xFFFFFFFF};
  // Each value is printed as a signed number followed by a semicolon, so 0xFFFFFFFF shows as -1. A
  // count of 0 gives EMPTY.
  EXPECT_STREQ(HelperIntArrayCountToString(values, 3).c_str(), "1;2;-1;");
  EXPECT_STREQ(HelperIntArrayCountToString(values, 0).c_str(), "EMPTY");
  // This variant takes a size in bytes: 8 bytes are two uint32_t values.
  EXPECT_STREQ(HelperIntArraySizeOfToString(values, 8).c_str(), "1;2;");
  const uint16_t words[] = {7, 65535};
  EXPECT_STREQ(HelperWordArrayCountToString(words, 2).c_str(), "7;65535;");
  // The result is the byte count, then each byte in hex, then the text itself.
  EXPECT_STREQ(HelperStringByteArray("AB").c_str(), "Len:2 41;42; AB");
  EXPECT_STREQ(HelperStringByteArray(nullptr).c_str(), "EMPTY");
}

TEST(TextUtilsTest, HostBuffers) {
  EXPECT_EQ(ExternDataAlloc(0), nullptr);
  void* p = ExternDataAlloc(16);
  ASSERT_NE(p, nullptr);
  ExternDataFree(p);
  ExternDataFree(nullptr);
}

}  // namespace
