/*
 * Tests ReadableFilename, which joins an optional date and a subject with a space, puts '_' in
 * place of characters other than letters, umlauts and a few marks, and gives "unkonwn" when no
 * usable name remains.
 */
#include "core/store/ReadableFilename.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableFilenameTest, KeepsLettersUmlautsAndSafeMarksOnly) {
    struct SCase {
        const char* szDate;
        const char* szSubject;
        size_t nMaxLen;
        const char* szExpected;
    } cases[] = {
        {"05.03.2024", "Miete M\xC3\xA4rz/April", 256, "05.03.2024 Miete M\xC3\xA4rz_April"},
        {nullptr, "a\\b:c*?\"<>|", 256, "a_b_c______"},
        {nullptr, "Gr\xC3\xBC\xC3\x9F" "e (Kopie) - 2.", 256, "Gr\xC3\xBC\xC3\x9F" "e (Kopie) - 2."},
        {nullptr, "Caf\xC3\xA9 \xE2\x82\xAC", 256, "Caf_ ___"},  // é is no umlaut; € is three bytes
        {nullptr, "Ende \xC3", 256, "Ende _"},
        {nullptr, "..", 256, "unkonwn"},
        {nullptr, ". .", 256, "unkonwn"},
        {nullptr, "", 256, "unkonwn"},
        {nullptr, nullptr, 256, "unkonwn"},
        {nullptr, "Abc\xC3\xA4", 5, "Abc"},  // the umlaut would not fit whole
        {nullptr, "Abc\xC3\xA4", 6, "Abc\xC3\xA4"},
        {nullptr, "", 4, "unk"},
    };
    // nMaxLen counts the terminating NUL: 5 leaves room for 4 bytes, so the two-byte umlaut after
    // "Abc" is dropped whole, and 4 cuts "unkonwn" to "unk".
    for (const SCase& c : cases)
        EXPECT_EQ(ReadableFilename(c.szDate, c.szSubject, c.nMaxLen), c.szExpected) << (c.szSubject ? c.szSubject : "null");
}

}  // namespace
