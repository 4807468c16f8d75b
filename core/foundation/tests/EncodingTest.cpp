/*
 * Checks the Base64 line and URL forms, Base64 decoding, and hex text in both directions. Inputs
 * filled with 0xFB encode to '+' and '/', so the URL form shows its '-' and '_'. Line-form lengths
 * are compared by shape, where 'x' matches any character, and two literal encodings pin down the
 * exact characters.
 */
#include "core/foundation/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ByteVector(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(EncodingTest, Base64LineFormBreaksAfter72CharactersAndAtTheEnd) {
  struct Case {
    std::size_t nBytes;
    std::string sExpectedShape;  // 'x' = any Base64 character
  };
  // 3 bytes give 4 characters. 54 bytes give exactly 72 characters and one break. 55 bytes leave
  // one byte, which becomes "xx==" on a second line that also ends in a break.
  const Case cases[] = {
      {3, "xxxx\n"},
      {54, std::string(72, 'x') + "\n"},
      {55, std::string(72, 'x') + "\n" + "xx==\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nBytes);
    const std::string sText = sBase64Line(std::vector<std::uint8_t>(c.nBytes, 0xFB));
    ASSERT_EQ(sText.size(), c.sExpectedShape.size());
    for (std::size_t i = 0; i < sText.size(); ++i) {
      if (c.sExpectedShape[i] != 'x') {
        EXPECT_EQ(sText[i], c.sExpectedShape[i]) << "at " << i;
      }
    }
  }
  EXPECT_EQ(sBase64Line(ByteVector("abc")), "YWJj\n");
  EXPECT_EQ(sBase64Line(ByteVector("ab")), "YWI=\n");
}

TEST(EncodingTest, Base64UrlFormUsesSafeAlphabetWithPaddingAndNoBreaks) {
  const std::vector<std::uint8_t> bytes = {0xFB, 0xFF, 0xBF, 0xFB};
  EXPECT_EQ(sBase64Line(bytes), "+/+/+w==\n");
  EXPECT_EQ(sBase64Url(bytes), "-_-_-w==");
  EXPECT_EQ(sBase64Url(std::vector<std::uint8_t>(100, 0xFB)).find('\n'), std::string::npos);
}

TEST(EncodingTest, Base64DecodeSkipsLineFeedsAndRoundTrips) {
  std::vector<std::uint8_t> bytes(200);
  // i * 37 cut to a byte gives 200 different values.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  EXPECT_EQ(Base64Decode(sBase64Line(bytes)), bytes);
  // A line feed inside the text is skipped.
  EXPECT_EQ(Base64Decode("YW\nJj"), ByteVector("abc"));
  EXPECT_TRUE(Base64Decode("").empty());
}

TEST(EncodingTest, HexIsUpperCaseHighNibbleFirst) {
  EXPECT_EQ(sBytesToHex(std::vector<std::uint8_t>{0x00, 0x0A, 0xFE, 0x5B}), "000AFE5B");
}

TEST(EncodingTest, ConvertHexToByteAcceptsOnlyUpperCaseDigits) {
  std::uint8_t out[3] = {0x11, 0x11, 0x11};
  EXPECT_TRUE(ConvertHexToByte("0AFE5B", out, 3));
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xFE);
  EXPECT_EQ(out[2], 0x5B);

  // A refused second digit leaves its byte unwritten; earlier bytes are already decoded.
  std::uint8_t partial[3] = {0x11, 0x11, 0x11};
  // The lowercase b is refused while the second byte is being decoded.
  EXPECT_FALSE(ConvertHexToByte("0A5b77", partial, 3));
  EXPECT_EQ(partial[0], 0x0A);
  EXPECT_EQ(partial[1], 0x11);

  std::uint8_t shortText[2] = {};
  // Two output bytes need four digits; the text runs out after two.
  EXPECT_FALSE(ConvertHexToByte("0A", shortText, 2));  // stops at the terminator
}
