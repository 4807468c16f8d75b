/*
 * Tests for CWordSegment, a table of words in sorted order, each with the document keys that
 * contain it, and for the two tokenizers that split text into index words. They pin the exact
 * saved bytes against hex fixtures and check that Load gives the same bytes and lookups back. They
 * also check that Remove and the key limits behave, that Search combines keys in AND or OR mode,
 * and that each kind of damaged content makes Load fail with an empty table. Both tokenizers split
 * at separators and join letters across full stops.
 */
#include "core/store/WordSegment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/IntArray.h"
#include "core/store/FulltextTokenizer.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

// Gives the bytes Save writes for the segment.
Bytes Saved(const CWordSegment& segment) {
    return Written([&](CSerializer& out) { return segment.Save(out); });
}

// APRIL {9}, MIETE {7, 5, 3} (added 7, 3, 5), ZINS {4, 2}; bytes computed with Python's struct.
const char kThreeWords[] =
    "00000000110000000a00000003000000415052494c004d49455445005a494e5300"
    "010009000000030000000000020006000000"
    "07000500030004000200";

// Adds the words in mixed order, with key 7 given twice for MIETE, so the saved form has to sort
// the words and drop the repeat.
CWordSegment ThreeWords() {
    CWordSegment segment;
    for (auto [nKey, szWord] : std::vector<std::pair<uint32_t, const char*>>{
             {7, "MIETE"}, {3, "MIETE"}, {9, "APRIL"}, {2, "ZINS"}, {5, "MIETE"}, {4, "ZINS"}, {7, "MIETE"}})
        EXPECT_TRUE(segment.AddText(nKey, szWord));
    return segment;
}

// An empty segment saves 16 zero bytes, the header alone.
TEST(WordSegmentTest, StoredFormHasSortedWordsRecordsAndDescendingRuns) {
    const CWordSegment segment = ThreeWords();
    EXPECT_EQ(segment.nDocuments("MIETE"), 3u);  // the repeated key 7 counts once
    EXPECT_EQ(Saved(segment), FromHex(kThreeWords));
    EXPECT_EQ(Saved(CWordSegment()), FromHex("00000000000000000000000000000000"));
}

// In OR mode (false) Search adds the keys in their stored, descending order.
TEST(WordSegmentTest, LoadGivesBackTheSameBytesAndLookups) {
    CWordSegment loaded;
    ASSERT_TRUE(ReadBack(FromHex(kThreeWords), [&](CSerializer& in) { return loaded.Load(in); }));
    EXPECT_EQ(Saved(loaded), FromHex(kThreeWords));
    CIntArray keys;
    EXPECT_TRUE(loaded.Search("MIETE", keys, false));
    EXPECT_EQ(Keys(keys), (std::vector<uint32_t>{7, 5, 3}));
}

// Removing keys 3, 9 and 2 takes them out of every word. APRIL loses its only key and disappears.
TEST(WordSegmentTest, RemoveDropsWordsAndTurnsSingleRunsInline) {
    CWordSegment segment = ThreeWords();
    segment.Remove(3);
    segment.Remove(9);
    segment.Remove(2);
    // MIETE {7, 5} as a run, ZINS with the inline key 4, APRIL gone.
    EXPECT_EQ(Saved(segment), FromHex("000000000b00000004000000020000004d49455445005a494e5300"
                                      "02000000000001000400000007000500"));
}

// Key 65534 is accepted. 65535, 65536 and 70000 are refused with error 7 and add nothing, and so
// is an empty word. The table keeps the single key 65534.
TEST(WordSegmentTest, KeysTheTableCannotHoldAreRefused) {
    CWordSegment segment;
    EXPECT_TRUE(segment.AddText(65534, "HOCH"));
    for (uint32_t nKey : {65535u, 65536u, 70000u}) {
        EXPECT_FALSE(segment.AddText(nKey, "HOCH")) << nKey;
        EXPECT_EQ(segment.nLastError(), 7u);
    }
    EXPECT_FALSE(segment.AddText(1, ""));
    EXPECT_EQ(segment.nDocuments("HOCH"), 1u);
    CIntArray keys;
    EXPECT_TRUE(segment.Search("HOCH", keys, false));
    EXPECT_EQ(Keys(keys), std::vector<uint32_t>{65534});
}

// AND mode (true) narrows the given keys to those of the word: {5, 4} with MIETE gives {5}, and
// ZINS has no 5, giving empty and false. A missing word empties the keys in AND mode but leaves
// them in OR mode.
TEST(WordSegmentTest, SearchAndModeIntersectsAndMissingWordEmpties) {
    const CWordSegment segment = ThreeWords();
    CIntArray keys;
    keys.Add(5);
    keys.Add(4);
    EXPECT_TRUE(segment.Search("MIETE", keys, true));
    EXPECT_EQ(Keys(keys), std::vector<uint32_t>{5});
    EXPECT_FALSE(segment.Search("ZINS", keys, true));
    EXPECT_EQ(keys.GetCount(), 0u);
    keys.Add(1);
    EXPECT_FALSE(segment.Search("MIET", keys, true));  // prefixes are not words
    EXPECT_EQ(keys.GetCount(), 0u);
    keys.Add(1);
    EXPECT_FALSE(segment.Search("NICHTDA", keys, false));  // OR mode keeps what it had
    EXPECT_EQ(keys.GetCount(), 1u);
}

TEST(WordSegmentTest, DamagedContentIsRefusedAndLeavesTheTableEmpty) {
    const Bytes good = FromHex(kThreeWords);
    struct SCase {
        const char* szName;
        size_t nOffset;
        std::vector<uint8_t> patch;
    };
    // Offsets: header 0..15, texts 16..32, records 33..50 (count, value), key table 51..60.
    const SCase cases[] = {
        {"text size beyond the data", 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"word count beyond the data", 12, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"text size cuts the last word", 4, {0x10}},
        {"words out of order", 16, {'Z'}},
        {"empty word", 22, {0}},
        {"word without documents", 33, {0, 0}},
        {"run outside the key table", 41, {10}},
        {"odd run offset", 41, {1}},
        {"run not descending", 51, {2}},
        {"repeated key in a run", 51, {5}},
        {"freed slot in a run", 51, {0xFF, 0xFF}},
        {"inline freed slot", 35, {0xFF, 0xFF}},
    };
    for (const SCase& c : cases) {
        Bytes bad = good;
        // Each case overwrites the valid bytes at one offset. Every one must make Load fail with
        // no words left, and so must the valid bytes cut by one byte.
        std::copy(c.patch.begin(), c.patch.end(), bad.begin() + c.nOffset);
        CWordSegment segment;
        EXPECT_FALSE(ReadBack(bad, [&](CSerializer& in) { return segment.Load(in); })) << c.szName;
        EXPECT_EQ(segment.nWords(), 0u) << c.szName;
    }
    CWordSegment segment;
    EXPECT_FALSE(ReadBack(Bytes(good.begin(), good.end() - 1), [&](CSerializer& in) { return segment.Load(in); }));
}

// Blanks, hyphens and semicolons end a word. A full stop inside a word is dropped, so Z.B. gives
// ZB and 3.5 gives 35, and two full stops leave one. A NUL ends the text.
TEST(FulltextTokenizerTest, SplitsAtSeparatorsAndJoinsAcrossFullStops) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"ZB.:", {"ZB:"}},
        {"Z.B.:", {"ZB:"}},
        {"FIRMA-NAME", {"FIRMA", "NAME"}},
        {"  MIETE;\xB0 APRIL  ", {"MIETE", "APRIL"}},
        {"ENDE.", {"ENDE"}},  // a full stop at the end never reads past the text
        {"A..B", {"A.B"}},
        {"3.5 KG", {"35", "KG"}},
        {"...,;", {}},
        {"", {}},
        {std::string("AB\0CD", 5), {"AB"}},
    };
    for (const auto& [sText, expected] : cases) {
        CFulltextTokenizer tokens(sText);
        std::vector<std::string> words;
        for (std::string sWord; tokens.Next(sWord);) words.push_back(sWord);
        EXPECT_EQ(words, expected) << sText;
    }
}

}  // namespace

// The place of a word in the stored form above: APRIL at 0, MIETE at 6, ZINS at 12.
TEST(WordSegmentTest, FindTextGivesOffsetAndIndexOfTheStoredForm) {
    // FindText gives a word's byte offset in the saved text block and its sorted index. Each
    // offset is the previous one plus that word's length plus a NUL: APRIL 0, then 0+5+1=6, then
    // 6+5+1=12. A prefix is not found.
    const CWordSegment segment = ThreeWords();
    uint32_t nOffset = 99, nIndex = 99;
    const struct {
        const char* szWord;
        uint32_t nOffset, nIndex;
    } cases[] = {{"APRIL", 0, 0}, {"MIETE", 6, 1}, {"ZINS", 12, 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(segment.FindText(c.szWord, nOffset, nIndex)) << c.szWord;
        EXPECT_EQ(nOffset, c.nOffset) << c.szWord;
        EXPECT_EQ(nIndex, c.nIndex) << c.szWord;
    }
    EXPECT_FALSE(segment.FindText("MIET", nOffset, nIndex));
}

// The in-place tokenizer walks a text word by word with the index's separators and full stops.
TEST(WordSegmentTest, GetNextWordSplitsInPlace) {
    // GetNextWord cuts words inside the buffer and advances the cursor. Case is kept, and Nr. 5
    // comes back as the single word Nr 5. At the end the cursor rests on the terminating NUL, and
    // a null cursor gives null.
    char szText[] = "  Z.B.: Miete-2024 (Nr. 5).";
    std::vector<std::string> words;
    char* pCursor = szText;
    while (const char* pWord = GetNextWord(pCursor)) words.emplace_back(pWord);
    EXPECT_EQ(words, (std::vector<std::string>{"ZB:", "Miete", "2024", "Nr 5"}));
    EXPECT_EQ(*pCursor, '\0');
    char* pNull = nullptr;
    EXPECT_EQ(GetNextWord(pNull), nullptr);
}
