/*
 * Checks the header that CDBHeader::Save writes and Load reads back. The header is a run of eleven
 * 32-bit words; once the header has changed, NUL-terminated device and user strings follow, and
 * their sizes sit in those words. Load must refuse any string size that is negative, runs past the
 * data, or does not end exactly at the string's only NUL.
 */
#include "core/store/DBHeader.h"

#include <gtest/gtest.h>

#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

TEST(CDBHeaderTest, FreshHeaderIsFortyFourBytesWithSequenceOne) {
    CDBHeader header;
    const Bytes bytes = Written([&](CSerializer& s) { return header.Save(s, "D", "U", 10007, 1000); });
    Bytes expected;
    // The fourth and fifth Save arguments (10007 and 1000) land in the first and third words, and
    // the sequence 1 is fourth. No strings follow.
    for (uint32_t w : {10007u, 0u, 1000u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) PutU32(expected, w);
    EXPECT_EQ(bytes, expected) << "unchanged headers do not take device and user";

    header.Create();
    header.m_bChanged = true;
    (void)Written([&](CSerializer& s) { return header.Save(s, "D", "U", 10007, 1001); });
    EXPECT_EQ(header.m_nAktSequenz, 1u);
    const Bytes second = Written([&](CSerializer& s) { return header.Save(s, "Dev", "Us", 10007, 1002); });
    Bytes expected2;
    // The fifth and sixth words are the string sizes counting their NUL: "Dev" gives 4 and "Us"
    // gives 3. The sequence written has risen to 2.
    for (uint32_t w : {10007u, 0u, 1002u, 2u, 4u, 3u, 0u, 1u, 1u, 0u, 0u}) PutU32(expected2, w);
    PutText(expected2, "Dev", true);
    PutText(expected2, "Us", true);
    // Two bytes that each close an empty string, so the loaded cloud revision is an empty string
    // rather than absent.
    expected2.push_back(0);
    expected2.push_back(0);
    EXPECT_EQ(second, expected2);

    CDBHeader loaded;
    ASSERT_TRUE(ReadBack(second, [&](CSerializer& s) { return loaded.Load(s); }));
    EXPECT_EQ(loaded.m_sGeraet.value_or("?"), "Dev");
    EXPECT_EQ(loaded.m_sCloudRevision.value_or("?"), "");
    EXPECT_EQ(loaded.m_nAktSequenz, 2u);
}

TEST(CDBHeaderTest, DamagedStringSizesAreInvalidData) {
    auto header = [](int32_t nDevice, const std::string& sTail) {
        Bytes b;
        for (uint32_t w : {10007u, 0u, 0u, 0u}) PutU32(b, w);
        // The size goes in the fifth word, where Load takes the device string's length, and the
        // tail is the only data after the words.
        PutU32(b, static_cast<uint32_t>(nDevice));
        for (int i = 0; i < 6; ++i) PutU32(b, 0);
        PutText(b, sTail);
        return b;
    };
    const struct {
        const char* szName;
        Bytes bytes;
    } cases[] = {{"negative", header(-4, "abc")},
                 {"beyond the data", header(100, "abc")},
                 {"no NUL", header(3, "abc")},
                 {"NUL inside", header(4, std::string("a\0bc", 4))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CDBHeader loaded;
        std::string sError;
        EXPECT_FALSE(ReadBack(c.bytes, [&](CSerializer& s) { return loaded.Load(s); }, &sError));
        EXPECT_FALSE(sError.empty());
    }
    CDBHeader ok;
    // Size 4 over "abc" and its NUL ends exactly at the one terminator, so this load succeeds.
    EXPECT_TRUE(ReadBack(header(4, std::string("abc\0", 4)), [&](CSerializer& s) { return ok.Load(s); }));
}

}  // namespace
