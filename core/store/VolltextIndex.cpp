// The word index operations of CVolltextDB: create, load and save FulltextDB.dat, add and remove
// documents, search.
#include <cerrno>
#include <cstring>
#include <string>

#include "core/foundation/DateText.h"
#include "core/foundation/IntArray.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/FulltextTokenizer.h"
#include "core/store/VolltextDB.h"

namespace {

// Written into the header as the index version by every Save.
constexpr uint32_t kIndexVersion = 10004;
// Save writes it after the word table. Load reads the same number of bytes back and fails with
// eFailed when they differ.
constexpr char kVolltextSignature[] = "SignatureVolltextDB";
// Counts the characters without the terminating NUL, which is neither written nor read.
constexpr uint32_t kVolltextSignatureSize = sizeof kVolltextSignature - 1;

// The index file: safe save with the previous file kept as ".bak".
class CIndexFile : public CSerializer {
public:
    CIndexFile(const std::string& sPath, CEnv* pEnv) : CSerializer(sPath.c_str(), true, pEnv) { m_bBackup = 1; }
};

// Trace text of a key list: each key is followed by ';', at most 50 keys are shown, and '...'
// follows when there are more. Keys 7 and 3 give "7;3;", and no keys give "EMPTY".
std::string KeysText(const CIntArray& keys) {
    if (keys.GetCount() == 0) return "EMPTY";
    // A trace line is no place for thousands of keys.
    constexpr uint32_t kMaxTraced = 50;
    std::string s;
    for (uint32_t i = 0; i < keys.GetCount() && i < kMaxTraced; ++i) s += std::to_string(keys.GetAt(i)) + ";";
    if (keys.GetCount() > kMaxTraced) s += "...";
    return s;
}

// Upper-case copy of a search text. A null text gives an empty string. It uses the same ToUpper as
// AddRecordWords, so search words are compared in the same case as the indexed words.
std::string Upper(const char* szText) {
    std::string s = szText ? szText : "";
    ToUpper(s.data());
    return s.c_str();  // ToUpper stops at a NUL inside
}

}  // namespace

// Every caller shown takes m_indexLock first. Without a word table in memory, the caller's name
// goes into the eFulltextUnavailable error and the result is false.
bool CVolltextDB::IndexReady(const char* szCaller) {
    if (m_pWordSegment) return true;
    return SetLastError(eFulltextUnavailable, "%s Volltextindex nicht geladen", szCaller);
}

uint32_t CVolltextDB::nWords() {
    CStoreLockGuard guard(m_indexLock, "nWords");
    return m_pWordSegment ? m_pWordSegment->nWords() : 0;
}

// Resets the document key and page, builds an empty word table and a new header marked as changed,
// then saves. If the save fails, the empty table stays in memory, so later calls see a loaded
// index that the file does not hold.
bool CVolltextDB::Create() {
    CStoreLockGuard guard(m_indexLock, "Create");
    AktAccessKey = 0;
    nAktPage = 0;
    m_pWordSegment = std::make_unique<CWordSegment>();
    m_header = CDBHeader();
    m_header.Create();
    m_header.m_bChanged = true;
    return Save();
}

// Nothing is saved, so words added since the last Save are lost.
void CVolltextDB::Close() {
    CStoreLockGuard guard(m_indexLock, "Close");
    m_pWordSegment.reset();
    AktAccessKey = 0;
    nAktPage = 0;
}

// Writes the header, the word table and the signature, in the order Load reads them back. On any
// failure the error is taken from the file, and the result is whatever the file's Abort returns.
bool CVolltextDB::Save() {
    CStoreLockGuard guard(m_indexLock, "Save");
    if (!m_pWordSegment) return SetLastError(eInvalidData, "Save m_pAktWordSegment == NULL");
    Tracer().Write(21, "Start Save VolltextDB %u Rows", m_pWordSegment->nWords());
    CIndexFile file(m_sIndexPath, m_pEnv);
    // A failed save leaves the header as the file on disk has it.
    const CDBHeader before = m_header;
    if (!file.OpenWriteEncrypted(CSerializer::eFulltextDB)) {
        SetLastError(file);
        return file.Abort();
    }
    // The && chain stops at the first write that fails, so nothing is written after a broken
    // header or table.
    const bool bWritten = m_header.Save(file, m_sDeviceName.c_str(), m_sUserName.c_str(), kIndexVersion,
                                        NowGWT(m_pEnv)) &&
                          m_pWordSegment->Save(file) && file.Write(kVolltextSignature, kVolltextSignatureSize);
    // A failing Close counts the same as a failed write and also puts the header back to its copy.
    if (!bWritten || !file.Close()) {
        m_header = before;
        Tracer().Write(3, "Save VolltextDB failed");
        SetLastError(file);
        return file.Abort();
    }
    Tracer().Write(21, "Save VolltextDB OK");
    return true;
}

// The table in memory is dropped before reading, so any failure below leaves no index loaded. The
// new header and table are committed only after the signature has matched.
bool CVolltextDB::Load() {
    CStoreLockGuard guard(m_indexLock, "Load");
    AktAccessKey = 0;
    nAktPage = 0;
    m_pWordSegment.reset();
    CIndexFile file(m_sIndexPath, m_pEnv);
    if (!file.OpenReadEncrypted(CSerializer::eFulltextDB, nullptr, 255)) {
        // Exception and password-rule errors keep the file's own error code. Every other open
        // failure is sorted below into missing or damaged.
        if (file.nLastError() == eException || file.nLastError() == ePasswordRule) return SetLastError(file);
        uint64_t nSize = 0;
        CEnv* pEnv = file.pEnv();
        // The index counts as missing only when the file, its .bak and its .TMP all report ENOENT.
        // If any of them exists, or any size query fails in another way, the index counts as
        // damaged (eInvalidData).
        const bool bMissing = pEnv->GetFileSize(m_sIndexPath, &nSize) == ENOENT &&
                              pEnv->GetFileSize(m_sIndexPath + ".bak", &nSize) == ENOENT &&
                              pEnv->GetFileSize(m_sIndexPath + ".TMP", &nSize) == ENOENT;
        file.Close();
        if (bMissing) return SetLastError(eFulltextUnavailable, "Load CVolltextDB file not found");
        return SetLastError(eInvalidData, "Load CVolltextDB OpenReadEncrypted");
    }
    CDBHeader header;
    if (!header.Load(file)) {
        file.Close();
        return SetLastError(eFailed, "Load CDBHeader::Load failed ");
    }
    auto segment = std::make_unique<CWordSegment>();
    if (!segment->Load(file)) {
        file.Close();
        return SetLastError(*segment);
    }
    // One byte longer than the signature and zero-filled, so the bytes read can be printed as a
    // terminated string in the error below.
    char signature[kVolltextSignatureSize + 1] = {};
    const bool bSigned = file.Read(signature, kVolltextSignatureSize);
    file.Close();
    if (!bSigned || std::memcmp(signature, kVolltextSignature, kVolltextSignatureSize) != 0)
        return SetLastError(eFailed, "Load VolltextDB failed. Signature %s ungueltig", signature);
    m_header = header;
    m_pWordSegment = std::move(segment);
    Tracer().Write(21, "Load VolltextDB OK %u Texte", m_pWordSegment->nWords());
    return true;
}

// If the save fails, AktAccessKey and nAktPage keep their values, but the page builder has already
// been emptied.
bool CVolltextDB::CloseDoc() {
    CStoreLockGuard guard(m_indexLock, "CloseDoc");
    m_PageBuilder.Free();
    if (!Save()) return false;
    AktAccessKey = 0;
    nAktPage = 0;
    return true;
}

// Callers hold m_indexLock and have already passed IndexReady. Each word is upper-cased. With
// bTokenize the word is split into tokens and each token is indexed; otherwise the whole word is
// one entry and empty words are skipped. The first AddText failure ends the loop with the
// segment's error, and words added before it stay in the index.
bool CVolltextDB::AddRecordWords(uint32_t nKey, const COCRTextePageBuilder& page, bool bTokenize) {
    std::string sToken, sWord;
    for (uint32_t i = 0; i < page.nWordCount(); ++i) {
        sWord = page.sWordText(i);
        ToUpper(sWord.data());
        if (!bTokenize) {
            if (!sWord.empty() && !m_pWordSegment->AddText(nKey, sWord)) return SetLastError(*m_pWordSegment);
            continue;
        }
        CFulltextTokenizer tokens(sWord);
        while (tokens.Next(sToken))
            if (!m_pWordSegment->AddText(nKey, sToken)) return SetLastError(*m_pWordSegment);
    }
    return true;
}

// The words are indexed before the record is appended. So when indexing fails, the serializer gets
// nothing, while the index may already hold some of the page's words.
bool CVolltextDB::AddPage(uint32_t nKey, const char* szPath, CSerializer& serializer) {
    CStoreLockGuard guard(m_indexLock, "AddPage");
    if (!IndexReady("AddPage")) return false;
    COCRTextePageBuilder page(m_pEnv);
    if (!page.ReadPageFile(szPath)) return SetLastError(page);
    if (!AddRecordWords(nKey, page, true)) return false;
    return page.Write(serializer, true) || SetLastError(page);
}

bool CVolltextDB::AddPageData(uint32_t nKey, const uint8_t* pRecord, uint32_t nSize) {
    CStoreLockGuard guard(m_indexLock, "AddPageData");
    if (!IndexReady("AddPageData")) return false;
    COCRTextePageBuilder page(m_pEnv);
    if (!page.LoadDocumentPage(pRecord, nSize)) return SetLastError(page);
    return AddRecordWords(nKey, page, false);
}

// Goes through pages 1 to the hook's page count. A failed fetch ends the whole call with
// eNullPointer. A record under 8 bytes, or one that will not load, only sets the error and skips
// its page, so true can come back with an error recorded. nWords is added to, not reset: a caller
// passing 10 gets 10 plus the word count of each page loaded.
bool CVolltextDB::AddAktDocument(uint32_t nKey, uint32_t& nWords) {
    CStoreLockGuard guard(m_indexLock, "AddAktDocument");
    if (!IndexReady("AddAktDocument")) return false;
    const uint32_t nPages = m_hooks.fnAktDocumentPages ? m_hooks.fnAktDocumentPages() : 0;
    std::vector<uint8_t> record;
    for (uint32_t nPage = 1; nPage <= nPages; ++nPage) {
        record.clear();
        if (!m_hooks.fnAktPageText || !m_hooks.fnAktPageText(nPage, record))
            return SetLastErrorDetails(eNullPointer, "AddAktDocument GetAktPageTextData failed",
                                       "AccessKey:%u, Page:%u von %u", nKey, nPage, nPages);
        if (record.size() < 8) {
            SetLastErrorDetails(eInvalidData, "AddAktDocument GetAktPageTextData zu wenig Text",
                                "AccessKey:%u, Page:%u von %u size:%zu zu klein. %d erwartet", nKey, nPage, nPages,
                                record.size(), 8);
            continue;
        }
        // The record comes from another device: its counts are checked against its size.
        COCRTextePageBuilder page(m_pEnv);
        if (!page.LoadDocumentPage(record.data(), static_cast<uint32_t>(record.size()))) {
            SetLastError(page);
            continue;
        }
        nWords += page.nWordCount();
        if (!AddRecordWords(nKey, page, false)) return false;
    }
    return true;
}

bool CVolltextDB::Remove(uint32_t nKey) {
    CStoreLockGuard guard(m_indexLock, "Remove");
    if (!IndexReady("Remove")) return false;
    m_pWordSegment->Remove(nKey);
    return true;
}

// The text is upper-cased and split by the same tokenizer that AddPage uses. The first token is
// searched with bAndMode, and every later token in AND mode. For "HAUS AUTO" with false, the HAUS
// documents are appended to keys, then only those also filed under AUTO remain. The first token
// not in the index returns false. A text with no tokens returns false and leaves keys untouched.
bool CVolltextDB::Search(const char* szText, CIntArray& keys, bool bAndMode) {
    CStoreLockGuard guard(m_indexLock, "Search");
    if (!IndexReady("Search")) return false;
    const std::string sText = Upper(szText);
    Tracer().Write(21, "CVolltextDB::Search %s bResultAndMode:%d, Treffer:%s", sText.c_str(), bAndMode,
                   KeysText(keys).c_str());
    CFulltextTokenizer tokens(sText);
    std::string sToken;
    bool bAny = false;
    for (bool bAnd = bAndMode; tokens.Next(sToken); bAnd = true) {
        bAny = true;
        const bool bFound = m_pWordSegment->Search(sToken, keys, bAnd);
        Tracer().Write(21, "CVolltextDB::Search %s bResultAndMode:%d, Treffer:%s", sToken.c_str(), bAnd,
                       KeysText(keys).c_str());
        if (!bFound) {
            Tracer().Write(21, "CVolltextDB::Search EXIT false  Search:%s bResultAndMode:%d, Treffer:%s", sToken.c_str(),
                           bAnd, KeysText(keys).c_str());
            return false;
        }
    }
    if (!bAny) return false;
    Tracer().Write(21, "CVolltextDB::Search EXIT rc:%d Search:%s bResultAndMode:%d, Treffer:%s", 1, sText.c_str(),
                   bAndMode, KeysText(keys).c_str());
    return true;
}
