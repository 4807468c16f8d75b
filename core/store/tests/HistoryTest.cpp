/*
 * Tests single history entries and the CHistory log built from them. The entry tests check the
 * payload bytes of column records, the rendered text, the cutting of overlong text, and that
 * Append keeps the newest entry first. The fixture pairs a log with an in-memory environment whose
 * clock gives kStartSeconds, so saved times are predictable; its helpers save the log, insert
 * initial-load entries and list times with sequences. The log tests cover folding a pending entry
 * into Save, a failed write, insertion by time, the signature, dumps, GoBackToSequenz and the
 * refusal of damaged blocks.
 */
#include "core/store/History.h"

#include <gtest/gtest.h>

#include "core/foundation/testing/FaultEnv.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

using D = CHistoryEntryData;

// Copies the m_nSize payload bytes that follow the entry header.
Bytes Payload(const CHistoryEntry& entry) {
    return Bytes(entry.pPayload(), entry.pPayload() + entry.m_HistroyEntry.m_nSize);
}

TEST(CHistoryEntryTest, RecordsHaveTheirByteFormAndReadableText) {
    CHistoryEntry tag;
    tag.New(D::Schlagwoerter, D::Add, 1, 1, 0, 0);
    tag.AddTabColumn(1, "Rechnung", nullptr);
    // Record prefix 2, 1, then the 16-bit text length 9 (8 letters and the NUL) and a zero second
    // length; 6 plus 9 gives the 15-byte size.
    Bytes expected = {2, 1, 9, 0, 0, 0};
    PutText(expected, "Rechnung", true);
    EXPECT_EQ(Payload(tag), expected);
    EXPECT_EQ(tag.m_HistroyEntry.m_nChangeCount, 1u);
    EXPECT_EQ(tag.m_HistroyEntry.m_nSize, 15u);

    CHistoryEntry removed;
    removed.New(D::Schlagwoerter, D::Remove, 1, 1, 0, 0);
    removed.AddTabColumn(1, "Alt", "ignored");
    uint32_t nStep = 0;
    ASSERT_NE(removed.FetchNextChangeEntry(&nStep), nullptr);
    // The step covers the 6-byte record prefix and "Alt" with its NUL; the old text given to a
    // Remove entry is not stored.
    EXPECT_EQ(nStep, 6u + 4u) << "no old text on a Remove entry";

    CHistoryEntry pages;
    pages.New(D::IndexData, D::Update, 3, 1, 0, 0);
    pages.AddTabColumn(9, 3, 2, CHistoryChangeEntryCol::eInteger);
    pages.AddAmountColumn(8, -5, 7);
    // An integer column and an amount column together take 20 payload bytes.
    EXPECT_EQ(pages.m_HistroyEntry.m_nSize, 20u);

    CHistoryEntry moved;
    moved.New(D::DocuFile, D::Update, 3, 1, 0, 0);
    moved.AddDocuFileInfo(CHistoryChangeEntryDocuFile::SeiteHinzu, 3, 0);
    moved.AddDocuFileInfo(CHistoryChangeEntryDocuFile::SeiteVerschoben, 1, 4);
    CHistoryEntry added, edited, address;
    added.New(D::DocuFile, D::Add, 3, 1, 0, 0);
    edited.New(D::DocuFile, D::Update, 3, 1, 0, 0);
    address.New(D::Adressstamm, D::Add, 2, 1, 0, 0);
    address.AddTabColumn(14, "x", nullptr);

    // sTextRows renders each entry. A DocuFile update without page records gives an empty text,
    // and an Adressstamm column renders as INVALID with its type and column.
    const struct {
        const CHistoryEntry* pEntry;
        const char* szText;
    } texts[] = {{&tag, "Schlagwort:Rechnung"},
                 {&pages, "Seiten:2->3; Betrag:7->-5"},
                 {&moved, "SeiteHinzu:3; SeiteVerschoben:1->4"},
                 {&added, "Dokument hinzugef\xC3\xBCgt"},
                 {&edited, ""},
                 {&address, "INVALID Type:2 ColPos:14:x"}};
    for (const auto& t : texts) EXPECT_EQ(t.pEntry->sTextRows(), t.szText);
}

TEST(CHistoryEntryTest, OverlongTextIsCutAtACharacterBoundary) {
    std::string sText(65533, 'a');
    // 65,533 letters plus the 2 bytes of the first character and the NUL would need 65,536 bytes,
    // one more than a 16-bit length holds, so both characters are dropped.
    sText += "\xC3\xA4\xC3\xA4";  // the limit falls inside the first two-byte character
    CHistoryEntry entry;
    entry.New(D::IndexData, D::Add, 1, 1, 0, 0);
    entry.AddTabColumn(4, sText.c_str(), nullptr);
    const Bytes payload = Payload(entry);
    // The text length is stored little-endian at payload bytes 2 and 3.
    EXPECT_EQ(payload[2] | payload[3] << 8, 65534) << "65,533 bytes and the NUL";
    uint32_t nEntry = 0;
    Bytes whole(32);
    // IsValidEntry reads a 32-byte header followed by the payload, so the cut entry is laid out
    // that way.
    entry.m_HistroyEntry.Store(whole.data());
    whole.insert(whole.end(), payload.begin(), payload.end());
    EXPECT_TRUE(CHistoryEntry::IsValidEntry(whole.data(), static_cast<uint32_t>(whole.size()), &nEntry, nullptr));
}

TEST(CHistoryEntryTest, AppendPutsTheNewestEntryFirst) {
    uint8_t* pBuffer = nullptr;
    uint32_t nSize = 0;
    CHistoryEntry first, second;
    first.New(D::User, D::Add, 1, 1, 0x10000, 5);
    first.AddTabColumn(1, "anna", nullptr);
    second.New(D::Device, D::Add, 1, 2, 1, 6);
    ASSERT_TRUE(first.Append(&pBuffer, &nSize));
    // One entry takes a 32-byte header plus its payload.
    EXPECT_EQ(nSize, 32u + first.m_HistroyEntry.m_nSize);
    ASSERT_TRUE(second.Append(&pBuffer, &nSize));
    CHistoryEntry cursor;
    // The cursor walks from the buffer start, where the last appended entry sits.
    cursor.SetData(pBuffer);
    EXPECT_TRUE(cursor.IsEqual(second));
    cursor.FetchNext();
    EXPECT_TRUE(cursor.IsEqual(first));
    CHistoryEntry other = first;
    other.m_HistroyEntry.m_nAktSequenz = 9;
    // IsEqualWithoutSeq passes over the changed sequence that IsEqual catches.
    EXPECT_TRUE(other.IsEqualWithoutSeq(first));
    EXPECT_FALSE(other.IsEqual(first));
    std::free(pBuffer);
}

class CHistoryTest : public ::testing::Test {
protected:
    Bytes Saved() {
        bool bOk = false;
        Bytes b = Written([&](CSerializer& s) { return m_log.Save(s); }, &bOk);
        EXPECT_TRUE(bOk);
        return b;
    }
    // Opens an entry with one text column and inserts it as an initial load would.
    void Urladen(uint32_t nType, uint32_t nKey, uint32_t nTime) {
        m_log.New(nType, D::Add, nKey, 0);
        m_log.m_AktHistroyEntry.AddTabColumn(1, "t", nullptr);
        m_log.WriteUrladen(7, nTime, false);
    }
    std::vector<std::pair<uint32_t, uint32_t>> TimesAndSequences() {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        for (uint32_t i = 0; i < m_log.nEntries(); ++i) {
            const auto h = m_log.EntryAt(i).m_HistroyEntry;
            v.emplace_back(h.m_nTime, h.m_nAktSequenz);
        }
        return v;
    }
    CMemEnv m_env;
    CHistory m_log{&m_env};
};

TEST_F(CHistoryTest, SaveFoldsThePendingEntryIntoTheBlock) {
    m_log.New(D::Schlagwoerter, D::Add, 1, 3);
    m_log.m_AktHistroyEntry.AddTabColumn(1, "Rechnung", nullptr);
    const Bytes block = Saved();
    Bytes expected;
    // Block prefix 0, count 1, size 47 (a 32-byte header plus 15 bytes of payload). Then come the
    // header words: time from the environment, object type, key 1, a zero word, creator 0,
    // sequence 3, one change and payload size 15.
    for (uint32_t w : {0u, 1u, 47u, static_cast<uint32_t>(CMemEnv::kStartSeconds), 4u, 1u, 0u, 0u, 3u, 1u, 15u})
        PutU32(expected, w);
    expected.insert(expected.end(), {2, 1, 9, 0, 0, 0});
    PutText(expected, "Rechnung", true);
    EXPECT_EQ(block, expected);

    // Each New closes the previous entry; the entry for key 3 is still pending when Save runs.
    m_log.New(D::Schlagwoerter, D::Add, 2, 4);
    m_log.New(D::Schlagwoerter, D::Add, 3, 5);
    EXPECT_GT(m_log.GetTempBufferSize(), 0u);
    Saved();
    EXPECT_EQ(m_log.nEntries(), 3u) << "the pending entry is stored once";
    EXPECT_EQ(m_log.EntryAt(0).m_HistroyEntry.m_nAccessKey, 3u);

    // With no open entry the call fails with eInvalidState. An open IndexData entry also refuses
    // page info, while a DocuFile entry takes it.
    EXPECT_FALSE(m_log.AddDocuFileInfo(0, 1, 0));
    EXPECT_EQ(m_log.nLastError(), eInvalidState);
    m_log.New(D::IndexData, D::Add, 1, 0);
    EXPECT_FALSE(m_log.AddDocuFileInfo(0, 1, 0));
    m_log.New(D::DocuFile, D::Add, 1, 0);
    EXPECT_TRUE(m_log.AddDocuFileInfo(0, 1, 0));
}

TEST_F(CHistoryTest, SaveReportsAFailedWrite) {
    CFaultEnv env;
    m_log.New(D::User, D::Add, 1, 1);
    CSerializer out("/h.bin", false, &env);
    ASSERT_TRUE(out.OpenWrite(0));
    // The second write into the environment fails, partway through the block.
    env.FailNthWrite(2);
    EXPECT_FALSE(m_log.Save(out));
    EXPECT_EQ(m_log.nLastError(), eFailed);
    EXPECT_EQ(m_log.nEntries(), 1u) << "count and buffer still agree";
}

TEST_F(CHistoryTest, InitialLoadInsertsByTime) {
    Urladen(D::User, 1, 100);
    Urladen(D::User, 2, 100);
    // At equal times the later insert goes first and takes the higher sequence.
    EXPECT_EQ(TimesAndSequences(), (std::vector<std::pair<uint32_t, uint32_t>>{{100, 2}, {100, 1}}));
    Urladen(D::User, 3, 300);
    Urladen(D::User, 4, 400);
    // The time 200 entry slips in below 300 and takes sequence 3; the two newer entries move up to
    // 4 and 5.
    Urladen(D::User, 5, 200);
    EXPECT_EQ(TimesAndSequences(),
              (std::vector<std::pair<uint32_t, uint32_t>>{{400, 5}, {300, 4}, {200, 3}, {100, 2}, {100, 1}}));
    m_log.New(D::IndexData, D::Add, 9, 0);
    // With the last argument true, the insert adds a DocuFile entry next to the row, which is
    // stored as an Update. Both get sequence 4 and sit between the entries at 300 and 200, which
    // pushes the top sequence to 6.
    m_log.WriteUrladen(7, 250, true);
    const auto docu = m_log.EntryAt(2).m_HistroyEntry, index = m_log.EntryAt(3).m_HistroyEntry;
    EXPECT_EQ(docu.m_ObjectType, D::DocuFile);
    EXPECT_EQ(index.m_ObjectType, D::IndexData);
    EXPECT_EQ(index.m_ChangeType, D::Update);
    EXPECT_EQ(docu.m_nAktSequenz, 4u);
    EXPECT_EQ(index.m_nAktSequenz, 4u);
    EXPECT_EQ(docu.m_nTime, 250u);
    EXPECT_EQ(m_log.nEntries(), 7u);
    EXPECT_EQ(m_log.GetLastSequenz(), 6u);

    CHistory reloaded;
    // The saved block with 7 entries loads back into a fresh log.
    ASSERT_TRUE(ReadBack(Saved(), [&](CSerializer& s) { return reloaded.Load(s); }));
    EXPECT_EQ(reloaded.nEntries(), 7u);
}

TEST_F(CHistoryTest, SignatureCodesTheSecondOldestEntry) {
    m_log.New(D::User, D::Add, 1, 1);
    m_log.New(D::DocuFile, D::Add, 1, 2);
    m_log.AddDocuFileInfo(2, 1, 0);  // payload 02 01 00 ...
    m_log.New(D::User, D::Add, 2, 3);
    m_log.GetTempBufferSize();
    char szBuffer[64];
    const uint32_t nTime = static_cast<uint32_t>(CMemEnv::kStartSeconds);
    // Every entry has the environment's start time, and the return value is its complement. The
    // text starts with the 10 decimal digits of that time, followed by the code of the DocuFile
    // entry.
    EXPECT_EQ(m_log.Signature(szBuffer, sizeof szBuffer), ~nTime);
    EXPECT_EQ(std::string(szBuffer).substr(10, 4), "cAcB");
    EXPECT_EQ(std::string(szBuffer).substr(0, 10), std::to_string(nTime));
    CHistory empty;
    // An empty log gives the complement of zero and the text "0".
    EXPECT_EQ(empty.Signature(szBuffer, sizeof szBuffer), 0xFFFFFFFFu);
    EXPECT_STREQ(szBuffer, "0");
}

// Asks for 999 entries from a log of 2.
TEST_F(CHistoryTest, DumpStopsAtTheLastEntry) {
    m_log.New(D::User, D::Add, 1, 1);
    m_log.New(D::User, D::Add, 2, 2);
    m_log.GetTempBufferSize();
    m_log.Dump("test", 999);  // the sanitizer build catches a read past the buffer
    EXPECT_EQ(m_log.nEntries(), 2u);
}

TEST_F(CHistoryTest, GoBackToSequenzCollectsTheNewerEntries) {
    EXPECT_TRUE(m_log.GoBackToSequenz(0)) << "an empty log is fine without a sequence";
    // Any sequence above 0 fails on an empty log.
    EXPECT_FALSE(m_log.GoBackToSequenz(3));
    EXPECT_EQ(m_log.nLastError(), eInvalidState);
    for (uint32_t nSequenz = 1; nSequenz <= 4; ++nSequenz) m_log.New(D::User, D::Add, nSequenz, nSequenz);
    m_log.GetTempBufferSize();
    // Collects the entries from the newest down to the first of sequence 3, newest first:
    // sequences 4 and 3.
    ASSERT_TRUE(m_log.GoBackToSequenz(3));
    ASSERT_EQ(m_log.m_aHistoryEntries.size(), 2u);
    EXPECT_EQ(m_log.m_aHistoryEntries[1].m_HistroyEntry.m_nAktSequenz, 3u);
    EXPECT_FALSE(m_log.GoBackToSequenz(1)) << "no older entry follows";
    // The failed search still leaves all four entries collected.
    EXPECT_EQ(m_log.m_aHistoryEntries.size(), 4u);
    ASSERT_TRUE(m_log.GoBackToSequenz(0));
    EXPECT_EQ(m_log.m_aHistoryEntries.size(), 4u);
}

TEST_F(CHistoryTest, FileDumpWritesOneLinePerEntry) {
    // An empty log has nothing to dump and reports eInvalidData.
    EXPECT_FALSE(m_log.Dump("/dump.txt"));
    EXPECT_EQ(m_log.nLastError(), eInvalidData);
    m_log.New(D::Schlagwoerter, D::Add, 1, 1);
    m_log.m_AktHistroyEntry.AddTabColumn(1, "Rechnung", nullptr);
    m_log.New(D::DocuFile, D::Add, 2, 2);
    m_log.GetTempBufferSize();
    ASSERT_TRUE(m_log.Dump("/dump.txt")) << m_log.sLastError();
    // One tab-separated line per entry, newest first, with the time from the environment's clock
    // and the rendered text; the last line has no newline.
    EXPECT_EQ(m_env.sFileContent("/dump.txt"),
              "2\t02.01.2026 03:04:05\t\tDocuFile\tAdd\t2\tDokument hinzugef\xC3\xBCgt\n"
              "1\t02.01.2026 03:04:05\t\tSchlagw\xC3\xB6rter\tAdd\t1\tSchlagwort:Rechnung");
}

TEST_F(CHistoryTest, LoadRefusesDamagedBuffersAndKeepsItsContents) {
    m_log.New(D::Schlagwoerter, D::Update, 1, 1);
    m_log.m_AktHistroyEntry.AddTabColumn(1, "neu", "alt");
    const Bytes good = Saved();
    // Block prefix 12, entry header 32 and payload 14: the 6-byte record prefix, then "neu" and
    // "alt", each with a NUL.
    ASSERT_EQ(good.size(), 12u + 32 + 14);
    auto patched = [&good](size_t nOffset, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(nOffset));
        return b;
    };
    Bytes cut = good;
    cut.resize(good.size() - 1);
    // Offsets: 4 is the entry count and 8 the block size. In the entry header, 12+24 is the change
    // count and 12+28 the payload size. 12+32+2 is the new text length, and the last byte is the
    // NUL of the old text.
    const struct {
        const char* szName;
        Bytes bytes;
        uint32_t nCode;
    } cases[] = {
        {"count too high", patched(4, {2}), eInvalidData},
        {"count too low", patched(4, {0}), eInvalidData},
        {"payload beyond the buffer", patched(12 + 28, {15}), eInvalidData},
        {"record beyond the payload", patched(12 + 32 + 2, {9}), eInvalidData},
        {"old text without NUL", patched(good.size() - 1, {'x'}), eInvalidData},
        {"more records than bytes", patched(12 + 24, {2}), eInvalidData},
        {"size beyond the block", patched(8, {0xFF, 0xFF, 0xFF}), eInvalidData},
        {"cut", cut, eInvalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_FALSE(ReadBack(c.bytes, [&](CSerializer& s) { return m_log.Load(s); }));
        EXPECT_EQ(m_log.nLastError(), c.nCode);
        // Each refused block leaves the one entry loaded before it.
        EXPECT_EQ(m_log.nEntries(), 1u);
    }
    // The intact block still loads after the refusals.
    EXPECT_TRUE(ReadBack(good, [&](CSerializer& s) { return m_log.Load(s); }));
}

}  // namespace
