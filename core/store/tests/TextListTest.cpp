/*
 * Tests for CTextList, a numbered list of texts that each hold an array of keys, and for
 * CIntArrayList, a list of key combinations shared by owners. They check how texts are added
 * (trimmed, and matched with or without case), that removal leaves a numbered free slot that
 * survives Save and Load, the exact saved byte layout, word-start and auto-fill searches with
 * their limits, and that Load refuses counts and lengths larger than the bytes left. Each test
 * builds its own list, and the expected bytes are built with the little-endian helpers PutU32 and
 * PutText.
 */
#include "core/store/TextList.h"

#include <gtest/gtest.h>

#include "core/store/HistoryEntry.h"
#include "core/store/IntArrayList.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

// Gives the keys of entry nIndex, with the first entry at 1. When GetAt gives null it returns an
// empty vector, so free slots and used entries compare the same way.
std::vector<uint32_t> ListKeys(const CTextList& list, uint32_t nIndex) {
    const CWordListEntry* p = list.GetAt(nIndex);
    return p ? std::vector<uint32_t>(p->keys.GetData(), p->keys.GetData() + p->keys.GetCount())
             : std::vector<uint32_t>{};
}

// Blanks are trimmed, so the first two calls share entry 1 with keys {1, 2}. AddText counts
// RECHNUNG as a new entry (2), while AddUniqueText matches without case and gives -1. Blank or
// null text gives 0 and adds nothing. AddTag finds rechnung at 1 but gives -1 for the unknown
// Brief.
TEST(CTextListTest, AddTextTrimsAndIsCaseSensitiveWhileUniqueTextIsNot) {
    CTextList list;
    EXPECT_EQ(list.AddText("  Rechnung ", 1), 1);
    EXPECT_EQ(list.AddText("Rechnung", 2), 1);
    EXPECT_EQ(ListKeys(list, 1), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(list.AddText("RECHNUNG", 3), 2);
    EXPECT_EQ(list.AddUniqueText("rechnung"), -1);
    EXPECT_EQ(list.AddText("   ", 4), 0);
    EXPECT_EQ(list.AddText(nullptr, 4), 0);
    EXPECT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list.AddTag("rechnung", 9), 1);
    EXPECT_EQ(list.AddTag("Brief", 9), -1);
}

// A name of only blanks trims to empty. AddUniqueText answers 0 and UpdateTextOnly answers false,
// both setting eInvalidData, and entry 1 keeps its text.
TEST(CTextListTest, EmptyNamesAreRefusedBecauseTheyWouldReadBackAsFreeSlots) {
    CTextList list;
    ASSERT_EQ(list.AddUniqueText("Brief"), 1);
    EXPECT_EQ(list.AddUniqueText(" "), 0);
    EXPECT_EQ(list.Errors().nLastError(), eInvalidData);
    EXPECT_FALSE(list.UpdateTextOnly(1, ""));
    EXPECT_EQ(list.Errors().nLastError(), eInvalidData);
    EXPECT_STREQ(list.GetText(1), "Brief");
    EXPECT_EQ(list.GetSize(), 1u);
}

// Removing entry 1 leaves a hole rather than shifting the others. C therefore becomes entry 3, and
// GetText(1) gives null.
TEST(CTextListTest, RemovedEntryStaysAFreeSlotThroughSaveAndLoad) {
    CTextList list;
    list.AddUniqueText("A");
    list.AddText("B", 7);
    ASSERT_TRUE(list.Remove(1, false));
    EXPECT_EQ(list.AddText("C", 8), 3);
    EXPECT_EQ(list.GetText(1), nullptr);

    const Bytes bytes = Written([&](CSerializer& s) { return list.Save(s); });
    // Expected layout: the entry count 3, then for each entry its text length (0 alone marks the
    // free slot), the text without a NUL, the key count and the keys. Each number is four
    // little-endian bytes.
    Bytes expected;
    PutU32(expected, 3);
    PutU32(expected, 0);
    for (const auto& [sText, nKey] : {std::pair{"B", 7u}, std::pair{"C", 8u}}) {
        PutU32(expected, 1);
        PutText(expected, sText);
        PutU32(expected, 1);
        PutU32(expected, nKey);
    }
    EXPECT_EQ(bytes, expected);

    // Loading brings back the free slot at 1, so B stays at index 2 and C at 3.
    CTextList loaded;
    ASSERT_TRUE(ReadBack(bytes, [&](CSerializer& s) { return loaded.Load(s); }));
    EXPECT_EQ(loaded.GetSize(), 3u);
    EXPECT_EQ(loaded.GetText(1), nullptr);
    EXPECT_STREQ(loaded.GetText(3), "C");
    EXPECT_EQ(loaded.GetIndex("B"), 2);
}

// Entry 1 holds two keys and is refused even with true. Entry 2 holds one key and goes only with
// true. Index 5 lies past the end and gives eInvalidState instead of eStillReferenced.
TEST(CTextListTest, RemoveRefusesEntriesStillInUse) {
    CTextList list;
    list.AddText("A", 1);
    list.AddText("A", 2);
    list.AddText("B", 3);
    EXPECT_FALSE(list.Remove(1, true));
    EXPECT_EQ(list.Errors().nLastError(), eStillReferenced);
    EXPECT_FALSE(list.Remove(2, false));
    EXPECT_EQ(list.Errors().nLastError(), eStillReferenced);
    EXPECT_TRUE(list.Remove(2, true));
    EXPECT_FALSE(list.Remove(5, true));
    EXPECT_EQ(list.Errors().nLastError(), eInvalidState);
}

// A text that trims to the old one changes nothing and adds no change to the history entry. An
// empty text drops key 4 from entry 1, returns 0 and records the old and new text.
TEST(CTextListTest, UpdateTextEntryRecordsOnlyRealChanges) {
    CTextList list;
    ASSERT_EQ(list.AddText("Miete", 4), 1);
    CHistoryEntry entry;
    entry.New(CHistoryEntryData::IndexData, CHistoryEntryData::Update, 4, 1, 0, 0);
    bool bChanged = false;
    EXPECT_EQ(list.UpdateTextEntry(1, " Miete ", 4, bChanged, 4, &entry), 1);
    EXPECT_FALSE(bChanged);
    EXPECT_EQ(entry.m_HistroyEntry.m_nChangeCount, 0u);

    EXPECT_EQ(list.UpdateTextEntry(1, "", 4, bChanged, 4, &entry), 0);
    EXPECT_TRUE(bChanged);
    EXPECT_TRUE(ListKeys(list, 1).empty());
    EXPECT_EQ(entry.sTextRows(), "Bezeichnung:Miete->");
}

// meyer matches at a word start after a blank or a hyphen: Dr. Meyer, Mueller-Meyer and Meyer GmbH
// give 3 keys, but Obermeyer does not match. With 101 matching keys and a limit of 100 the answer
// is -100, the negative count showing the limit was hit.
TEST(CTextListTest, WordSearchMatchesAtWordStartsOnly) {
    CTextList list;
    const char* texts[] = {"Dr. Meyer", "Mueller-Meyer", "Meyer GmbH", "Obermeyer"};
    for (uint32_t i = 0; i < 4; ++i) list.AddText(texts[i], i + 1);
    CIntArray result(true);
    EXPECT_EQ(list.sSearchWord("meyer", result, 100, false), 3);
    EXPECT_FALSE(result.Exists(4));

    CTextList many;
    for (uint32_t i = 1; i <= 101; ++i) many.AddText("Meyer", i);
    CIntArray all(true);
    EXPECT_EQ(many.sSearchWord("MEYER", all, 100, false), -100);
}

// There are 14 Stadtwerke entries plus Neue Stadtwerke. The key search gives 11, and that result
// includes key 20. sSearchAutoFill returns the matching texts each ended by CR LF, so STADTWERKE 1
// lists entry 1 and entries 10 to 14.
TEST(CTextListTest, AutoFillMatchesPrefixesOfTextsAndOfWords) {
    CTextList list;
    for (uint32_t i = 1; i <= 14; ++i) list.AddText(("Stadtwerke " + std::to_string(i)).c_str(), i);
    list.AddText("Neue Stadtwerke", 20);
    CIntArray result(true);
    EXPECT_EQ(list.SearchAutoFill("STADT", result), 11) << "stops once more than 10 keys are found";
    EXPECT_TRUE(result.Exists(20)) << "a word after a blank matches";
    const std::string sTexts = list.sSearchAutoFill("STADTWERKE 1");
    EXPECT_EQ(sTexts, "Stadtwerke 1\r\nStadtwerke 10\r\nStadtwerke 11\r\nStadtwerke 12\r\nStadtwerke 13\r\nStadtwerke 14\r\n");

    // Unique names keep their blanks: a leading one once made the word walk loop for ever.
    CTextList tags;
    ASSERT_EQ(tags.AddUniqueText(" Versicherung Auto"), 1);
    CIntArray none(true);
    EXPECT_EQ(tags.SearchAutoFill("AUTO", none), 0);
}

// Each case claims more than the bytes hold, or holds a text with a NUL. The claims are an entry
// count, a text length, a key count, or a key cut short. Load must return false in every case.
TEST(CTextListTest, LoadBoundsEveryCountAndLengthByTheBytesLeft) {
    struct SCase {
        const char* szName;
        Bytes bytes;
    };
    auto make = [](std::initializer_list<uint32_t> words, const std::string& sTail = "") {
        Bytes b;
        for (uint32_t w : words) PutU32(b, w);
        PutText(b, sTail);
        return b;
    };
    Bytes nul = make({1, 3});
    PutText(nul, std::string("a\0b", 3));
    PutU32(nul, 0);
    const SCase cases[] = {
        {"huge count", make({0x40000000})},
        {"huge length", make({1, 0xFFFFFFF0})},
        {"huge key count", make({1, 1}, "x\xFF\xFF\xFF\x7F")},
        {"embedded NUL", nul},
        {"cut key", make({1, 1}, "x\x02\0\0\0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CTextList list;
        std::string sError;
        EXPECT_FALSE(ReadBack(c.bytes, [&](CSerializer& s) { return list.Load(s); }, &sError));
    }
}

// Add returns the slot of an equal combination and adds the owner, so owners 10 and 11 share slot
// 1. Removing both owners empties the slot, and the next Add reuses it. Slot 0 is never filled.
// Update with unchanged values leaves bChanged false.
TEST(CIntArrayListTest, CombinationsAreSharedAndFreeSlotsReused) {
    CIntArrayList list;
    const uint32_t ab[] = {1, 2}, c[] = {3};
    EXPECT_EQ(list.Add(ab, 2, 10), 1u);
    EXPECT_EQ(list.Add(ab, 2, 11), 1u);
    EXPECT_EQ(list.nCount(2), 2u);
    list.Remove(1, 10);
    list.Remove(1, 11);
    EXPECT_TRUE(list.GetAt(1)->values.empty());
    EXPECT_EQ(list.Add(c, 1, 12), 1u);
    EXPECT_EQ(list.GetAt(0), nullptr);
    bool bChanged = false;
    EXPECT_EQ(list.Update(c, 1, 1, 12, bChanged), 1u);
    EXPECT_FALSE(bChanged);
    EXPECT_EQ(list.Update(ab, 2, 1, 12, bChanged), 1u) << "the freed slot takes the new values";
    EXPECT_TRUE(bChanged);
    list.Remove(7, 1);
    EXPECT_EQ(list.Errors().nLastError(), eInvalidState);

    // Saved form: slot count 1, then per slot the value count and values, then the owner count and
    // owners. A load whose value count of 0x7FFFFFFF exceeds the bytes left fails.
    const Bytes bytes = Written([&](CSerializer& s) { return list.Save(s); });
    Bytes expected;
    for (uint32_t w : {1u, 2u, 1u, 2u, 1u, 12u}) PutU32(expected, w);
    EXPECT_EQ(bytes, expected);
    Bytes huge;
    PutU32(huge, 1);
    PutU32(huge, 0x7FFFFFFF);
    CIntArrayList loaded;
    EXPECT_FALSE(ReadBack(huge, [&](CSerializer& s) { return loaded.Load(s); }));
}

}  // namespace
