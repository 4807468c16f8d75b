/*
 * Checks the PDF key helpers: padding a password to 32 bytes, and per-object keys derived from a
 * 16-byte file key.
 */
#include "core/foundation/PdfSecurityKeys.h"

#include <gtest/gtest.h>

#include <string>

using namespace PdfSecurityKeys;

TEST(PdfSecurityKeysTest, PaddingFillsUpToAndCutsAt32Bytes) {
  const Block32 empty = PadPassword("");
  EXPECT_EQ(empty[0], 0x28);
  EXPECT_EQ(empty[31], 0x7A);

  const Block32 shortPad = PadPassword("ab");
  EXPECT_EQ(shortPad[0], 'a');
  EXPECT_EQ(shortPad[1], 'b');
  EXPECT_EQ(shortPad[2], 0x28);
  // With two password bytes the pad shifts by two, so the pad's byte at index 29 lands last.
  EXPECT_EQ(shortPad[31], empty[29]);

  const std::string s32(32, 'x');
  EXPECT_EQ(PadPassword(s32 + "tail"), PadPassword(s32));
}

TEST(PdfSecurityKeysTest, ObjectKeysDifferPerObjectAndUseOnlyTheLowThreeBytes) {
  const Block16 fileKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_NE(ObjectKey(fileKey, 4), ObjectKey(fileKey, 5));
  // Object numbers that differ only above the low three bytes give the same key.
  EXPECT_EQ(ObjectKey(fileKey, 4), ObjectKey(fileKey, 0x01000004));
}
