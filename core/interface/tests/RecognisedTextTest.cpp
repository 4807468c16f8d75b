/*
 * AddRecognisedText cuts a recognised line at each space and gives every word the part of the
 * line's box that its characters cover. It calls a function for each word with 16-bit coordinates
 * and returns true only if every call accepted its word. The tests collect the words and boxes
 * through Split, whose callback refuses the word "bad".
 */
#include "core/interface/RecognisedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct SWord {
  std::string sText;
  int nLeft, nTop, nRight, nBottom;
  bool operator==(const SWord&) const = default;
};

std::vector<SWord> Split(const char* szText, int nLeft, int nTop, int nRight, int nBottom, bool* pbAll = nullptr) {
  std::vector<SWord> words;
  const bool bAll = AddRecognisedText(szText, nLeft, nTop, nRight, nBottom,
                                      [&](const char* szWord, uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
                                        words.push_back({szWord, l, t, r, b});
                                        return std::string(szWord) != "bad";
                                      });
  if (pbAll) *pbAll = bAll;
  return words;
}
}  // namespace

TEST(RecognisedTextTest, SharesTheBoxOutPerCharacter) {
  struct SCase {
    const char* szText;
    int nLeft, nTop, nRight, nBottom;
    std::vector<SWord> expected;
  };
  const SCase cases[] = {
      {"Rechnung", 10, 20, 90, 30, {{"Rechnung", 10, 20, 90, 30}}},
      {"12 34", 100, 50, 150, 60, {{"12", 100, 50, 120, 60}, {"34", 130, 50, 150, 60}}},
      {"a  b", 0, 0, 40, 10, {{"a", 0, 0, 10, 10}, {"", 20, 0, 20, 10}, {"b", 30, 0, 40, 10}}},
      // 7 tenths of a pixel per character: every division truncates.
      {"ab c", 0, 0, 3, 5, {{"ab", 0, 0, 1, 5}, {"c", 2, 0, 2, 5}}},
      // Coordinates are unsigned 16-bit values.
      {"x", 65537, 0, 65538, 1, {{"x", 1, 0, 2, 1}}},
  };
  // In "12 34" the box from 100 to 150 spans five characters of 10 pixels: "12" gets 100 to 120,
  // the space 120 to 130, and "34" 130 to 150. In "a  b" the two spaces yield an empty word at 20.
  for (const SCase& c : cases)
    EXPECT_EQ(Split(c.szText, c.nLeft, c.nTop, c.nRight, c.nBottom), c.expected) << c.szText;
}

TEST(RecognisedTextTest, TrueOnlyWhenEveryWordWasAdded) {
  bool bAll = true;
  // bAll turns false, yet both words still reach the callback.
  EXPECT_EQ(Split("bad word", 0, 0, 80, 10, &bAll).size(), 2u);  // a refused word does not stop the rest
  EXPECT_FALSE(bAll);
  Split("good word", 0, 0, 90, 10, &bAll);
  EXPECT_TRUE(bAll);
}
