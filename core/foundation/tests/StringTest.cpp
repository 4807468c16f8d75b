/*
 * Tests CString: conversions between cp1252 and UTF-8, JSON escaping, case changes limited to
 * ASCII and the Latin-1 range, and trimming of whole UTF-8 characters. It also covers in-place
 * edits, the exact allocation sizes after appends, and the length-prefixed byte form written and
 * read through CByteSerializer. The last test covers the buffer handed to the host, which is
 * released with ExternDataFree.
 */
#include "core/foundation/String.h"

#include <gtest/gtest.h>

#include <string>

#include "core/foundation/TextUtils.h"
#include "core/foundation/tests/ByteSerializer.h"

namespace {

// Builds the std::string from GetLength rather than the terminator, so a stored length that
// disagrees with the text fails the comparison.
std::string Str(const CString& s) { return std::string(s.c_str(), s.GetLength()); }

// Bytes A0 to FF map to the code point of the same value in two UTF-8 bytes. Bytes 80 to 9F go
// through the cp1252 table: the euro sign becomes three bytes, and 0x81 stays U+0081.
TEST(CStringTest, ConvertsCp1252ToUtf8) {
  struct {
    const char* szIn;
    const char* szOut;
  } cases[] = {
      {"\x47\x72\xFC\x6E", "\x47\x72\xC3\xBC\x6E"},  // Grün
      {"\x80", "\xE2\x82\xAC"},                       // euro sign
      {"\xA9", "\xC2\xA9"},
      {"\xFF\xC0", "\xC3\xBF\xC3\x80"},
      {"\x84\x85\x95\x96\x97", "\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94"},
      {"\x81", "\xC2\x81"},  // no cp1252 character: kept as the same code point
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szIn);
    CString s;
    s.ConvertToUTF8(c.szIn);
    EXPECT_EQ(Str(s), c.szOut);
    EXPECT_EQ(s.GetLength(), strlen(c.szOut));
  }
  CString own("\xE4");
  // Without an argument, the string converts its own content.
  own.ConvertToUTF8();
  EXPECT_EQ(Str(own), "\xC3\xA4");
}

TEST(CStringTest, ConvertsUtf8ToCp1252AndStopsAtUnmappableCharacter) {
  struct {
    const char* szIn;
    bool bOk;
    const char* szOut;
  } cases[] = {
      {"a\xE2\x80\x93z", true, "a\x96z"},  // en dash
      {"\xE2\x80\x94\xE2\x80\x9E\xE2\x80\xA2\xE2\x80\xA6\xE2\x82\xAC", true, "\x97\x84\x95\x85\x80"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xC2\xA9", true, "Gr\xFC\xDF" "e \xA9"},
      {"ab\xD0\x96" "cd", false, "ab"},  // Cyrillic stops the conversion
      {"x\xE2\x84\xA2", false, "x"},     // trade mark has no entry in the table
      {"ab\xC3", false, "ab"},           // sequence cut short by the end
      {"ab\xE2\x80", false, "ab"},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szIn);
    CString s("old value");
    // Each case starts from "old value", so a result of "" or a prefix proves the old value was
    // replaced. On failure the converted prefix is kept.
    EXPECT_EQ(s.SetUTF8Value(c.szIn), c.bOk);
    EXPECT_EQ(Str(s), c.szOut);
    EXPECT_EQ(s.GetLength(), strlen(c.szOut));
  }
}

TEST(CStringTest, EscapesJsonCharacters) {
  CString s;
  s.ConvertToJsonEscaped("a/b\"c\nd\te\\f\bg\fh\ri\x01");
  EXPECT_EQ(Str(s), "a\\/b\\\"c\\nd\\te\\\\f\\bg\\fh\\ri\x01");
  CString own("x\"y");
  own.ConvertToJsonEscaped();
  EXPECT_EQ(Str(own), "x\\\"y");
}

TEST(CStringTest, ChangesCaseOfAsciiAndLatin1LettersOnly) {
  struct {
    const char* szIn;
    const char* szUpper;
    const char* szLower;
  } cases[] = {
      {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},  // ß stays
      {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC"},
      {"\xC3\xB7\xC3\xBF", "\xC3\x97\xC3\x9F", "\xC3\xB7\xC3\x9F"},  // whole range; C3 9F stays when lowered
      {"\xD0\xB6", "\xD0\xB6", "\xD0\xB6"},                          // Cyrillic unchanged
      {"\xE2\x82\xAC" "a", "\xE2\x82\xAC" "A", "\xE2\x82\xAC" "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szIn);
    CString s;
    // This overload replaces the content with the upper-cased argument.
    s.ToUpper(c.szIn);
    EXPECT_EQ(Str(s), c.szUpper);
    s.ToLower();
    EXPECT_EQ(Str(s), c.szLower);
  }
  CString cut("a\xC3");  // a lead byte at the very end is left alone
  cut.ToUpper();
  EXPECT_EQ(Str(cut), "A\xC3");
}

TEST(CStringTest, UpperCasesSingleByteText) {
  // Uses the same 0x20 offset on single bytes: E4 becomes C4 and FF becomes DF, while DF itself
  // stays.
  CString s("a\xE4\xDF\xFF\xC4z");
  s.ToUpperANSI();
  EXPECT_EQ(Str(s), "A\xC4\xDF\xDF\xC4Z");
}

// The argument is upper-cased before the comparison, and lengths must match, so a trailing space
// or a missing letter fails.
TEST(CStringTest, ComparesWithUpperCasedText) {
  CString upper("\xC3\x84PFEL");
  EXPECT_TRUE(upper.IsEqualUpper("\xC3\xA4pfel"));
  EXPECT_TRUE(upper.IsEqualUpper("\xC3\x84PFEL"));
  EXPECT_FALSE(upper.IsEqualUpper("\xC3\xA4pfel "));
  EXPECT_FALSE(upper.IsEqualUpper("\xC3\xA4pfe"));
  EXPECT_FALSE(upper.IsEqualUpper("\xC3\xB6pfel"));
}

TEST(CStringTest, TrimsUtf8CharactersFromASet) {
  // Trailing characters from the set are removed as whole UTF-8 sequences, and the space before €
  // goes too. The result is true only if something was removed.
  CString s("Betrag: \xE2\x82\xAC");
  EXPECT_TRUE(s.TrimRightUTF8("$\xE2\x82\xAC"));
  EXPECT_EQ(Str(s), "Betrag:");
  EXPECT_FALSE(s.TrimRightUTF8("$"));
  EXPECT_TRUE(s.TrimRightUTF8(":"));
  EXPECT_EQ(Str(s), "Betrag");

  CString left("\xC3\xA4  rest");
  EXPECT_TRUE(left.TrimLeftUTF8("x\xC3\xA4"));
  EXPECT_EQ(Str(left), "rest");
  EXPECT_FALSE(left.TrimLeftUTF8("\xC3\xA4"));

  // The byte version removes only the last ",", leaving ";" although it is in the set.
  CString bytes("abc;,");
  EXPECT_TRUE(bytes.TrimRight(",;"));
  EXPECT_EQ(Str(bytes), "abc;");
}

TEST(CStringTest, EditsInPlace) {
  CString s("  a-b-c  ");
  s.Trim();
  EXPECT_EQ(Str(s), "a-b-c");
  EXPECT_TRUE(s.RemoveChar('-'));
  EXPECT_FALSE(s.RemoveChar('-'));
  EXPECT_EQ(Str(s), "abc");
  s.Replace('b', 'x');
  // Replacing '\0' changes nothing, and SetAt fails at index 3, one past the last character.
  s.Replace('\0', 'y');
  EXPECT_EQ(Str(s), "axc");
  EXPECT_TRUE(s.SetAt(2, 'z'));
  EXPECT_FALSE(s.SetAt(3, 'q'));
  EXPECT_EQ(Str(s), "axz");
  s.Left(10);
  s.Left(1);
  EXPECT_EQ(Str(s), "a");

  CString blanks("    ");
  blanks.Trim();
  EXPECT_EQ(blanks.GetLength(), 0u);
}

TEST(CStringTest, AppendsAndAssignsWithExactAllocation) {
  CString s;
  s.Append(nullptr);
  s.Append("");
  EXPECT_EQ(s.GetLength(), 0u);
  s.Append("abc");
  // The allocation is exact: 3 characters plus the terminator give 4, and "abcde" gives 6.
  EXPECT_EQ(s.GetAllocSize(), 4u);
  s.Append("de\0fg", 5);  // the NUL ends the copy
  EXPECT_EQ(Str(s), "abcde");
  EXPECT_EQ(s.GetAllocSize(), 6u);
  // Appending from the string's own buffer must still yield "bcde" after the buffer is
  // reallocated.
  s.Append(s.c_str() + 1);  // from its own buffer
  EXPECT_EQ(Str(s), "abcdebcde");
  s = s.c_str() + 4;
  EXPECT_EQ(Str(s), "ebcde");
  s = nullptr;
  EXPECT_STREQ(s.c_str(), "");

  CString moved("value");
  CString target;
  // Afterwards c_str of the source is nullptr, and the source can be assigned again.
  moved.MoveDataTo(target);
  EXPECT_EQ(moved.c_str(), nullptr);
  EXPECT_EQ(Str(target), "value");
  moved = "again";
  EXPECT_EQ(Str(moved), "again");
}

TEST(CStringTest, WritesAndReadsItsByteForm) {
  CByteSerializer out;
  ASSERT_TRUE(CString("abc").Save(out));
  ASSERT_TRUE(CString("").Save(out));
  // The byte form is a little-endian 4-byte length followed by the characters, with no terminator.
  // The empty string is four zero bytes.
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));

  CByteSerializer in(out.Bytes());
  CString a, b;
  ASSERT_TRUE(a.Load(in));
  ASSERT_TRUE(b.Load(in));
  EXPECT_EQ(Str(a), "abc");
  EXPECT_EQ(b.GetLength(), 0u);
  EXPECT_FALSE(a.Load(in));  // nothing left
}

TEST(CStringTest, RejectsLengthBeyondTheBytesLeftWithoutAllocating) {
  const std::vector<uint8_t> damaged[] = {
      {0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'},  // almost 4 GiB
      {0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c'},  // one byte too many
      {0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const auto& bytes : damaged) {
    CByteSerializer in(bytes);
    CString s;
    EXPECT_FALSE(s.Load(in));
    EXPECT_EQ(in.nLastError(), static_cast<uint32_t>(eInvalidData));
    // The length is checked against the bytes left before any allocation, so at most the one-byte
    // empty buffer exists after a failed Load.
    EXPECT_LE(s.GetAllocSize(), 1u);
  }
}

TEST(CStringTest, HandsOutCopyForTheHost) {
  CString s("host");
  // The returned pointer is released with ExternDataFree, not by the CString.
  char* p = s.ExternData();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "host");
  ExternDataFree(p);
}

}  // namespace
