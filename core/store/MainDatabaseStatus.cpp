// The store's status for the host, and diagnostic and auto-fill texts of the rows.
#include <cstring>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"
#include "core/store/StatusData.h"
#include "core/store/StoreImageLink.h"
#include "core/store/VolltextDB.h"

namespace {

// Taken relative to m_sBasePath, like the main database file name.
constexpr char kFulltextFile[] = "/database/FulltextDB.dat";

}  // namespace

// Fills the sync progress and document counts. A null pStatus returns true and does nothing. When
// bSize is set, it also gives the sizes of the full-text and main database files in kilobytes, and
// a size that cannot be read counts as 0. The file and thumbnail fields in the trace are not set
// here and show whatever the caller passed in.
bool CMainDatabase::Status(StatusData* pStatus, bool bSize) {
    CStoreLockGuard guard(m_lock, "Status");
    if (pStatus == nullptr) return true;
    const auto& rows = m_db->rows;
    pStatus->LastSync = m_SyncState.LastSync;
    pStatus->LastSyncUpdate = m_SyncState.LastSyncUpdate;
    pStatus->LastCreated = rows.empty() ? 0 : rows.back().Created;
    // m_nDeleted rows are still in the vector, so they are subtracted to count only live
    // documents.
    pStatus->nDocs = static_cast<uint32_t>(rows.size()) - m_nDeleted;
    // The pending uploads are the rows between the upload cursor and its end mark. For example,
    // Last 10 and Akt 7 give 3.
    pStatus->nDocsToUpload = static_cast<int16_t>(m_SyncState.LastDocToUpload - m_SyncState.AktDocToUpload);
    const bool bLocal = Config().m_Configdata.DokumenteLocalApp != 0 && m_SyncState.AktDocToLoad != 0;
    // LastDocToLoad is inclusive and AktDocToLoad is the next key to load, hence the +1. For
    // example, Akt 5 and Last 8 give 4 (keys 5 to 8). An AktDocToLoad of 0 means nothing to load.
    pStatus->nDocsToLoad =
        bLocal ? static_cast<int16_t>(m_SyncState.LastDocToLoad - m_SyncState.AktDocToLoad + 1) : int16_t{0};
    if (bSize) {
        const auto kiloBytes = [this](const char* szFile) {
            uint64_t nSize = 0;
            if (pEnv()->GetFileSize(m_sBasePath + szFile, &nSize) != kEnvOk) return 0u;
            // Shifting by 10 divides by 1024 and rounds down, so 5000 bytes report as 4.
            return static_cast<uint32_t>(nSize >> 10);
        };
        pStatus->nkBVolltexteDB = kiloBytes(kFulltextFile);
        pStatus->nkBDB = kiloBytes(MainDBFormat::kFileName);
    }
    Tracer().Write(41, "Status Docs:%u, DocsLocal:%u, nkBImage:%u, Stamps:%u, kBStamps:%u, kBVolltexteDB:%u, kBDB:%u, "
                   "ToLoad:%d, ToUpload:%d",
                   pStatus->nDocs, pStatus->nDocFiles, pStatus->nkBDocuments, pStatus->nThumbnailFiles,
                   pStatus->nkBThumbnails, pStatus->nkBVolltexteDB, pStatus->nkBDB, pStatus->nDocsToLoad,
                   pStatus->nDocsToUpload);
    return true;
}

void CMainDatabase::DumpResultSet() {
    CStoreLockGuard guard(m_lock, "DumpResultSet");
    Tracer().Write(21, ">>> Dump Resultset");
    Tracer().Write(21, ";AcessKey;AcessKey;Filename;Geloescht;Betreff;");
    // Walks every key from newest to 1, deleted rows included, which are marked GELOESCHT. With no
    // rows the loop does not run.
    for (uint32_t nKey = static_cast<uint32_t>(m_db->rows.size()); nKey >= 1; --nKey) {
        const CMainData& row = m_db->rows[nKey - 1];
        char szName[64] = {};
        bool bDeleted = false;
        GetDocFilename(nKey, szName, sizeof szName, bDeleted);
        const char* szSubject = m_db->subjects.GetText(row.Bezeichnung);
        Tracer().Write(21, ";%u;%X;%s;%s;%s;", nKey, nKey, szName, row.AccessKey == 0 ? "GELOESCHT" : "",
                       szSubject ? szSubject : "");
    }
    Tracer().Write(21, ">>> Ende Dump Resultset");
}

char* CMainDatabase::AutofillBezeichnung(const char* szPrefix) {
    CStoreLockGuard guard(m_lock, "AutofillBezeichnung");
    std::string sUpper(szPrefix ? szPrefix : "");
    ToUpper(sUpper.data());
    // Trims the string at its first NUL, so any shortening ToUpper made in place also shortens the
    // length.
    sUpper.resize(std::strlen(sUpper.c_str()));
    CReturnTextGenerator generator(false);
    return generator.sTextOnly(m_db->subjects.sSearchAutoFill(sUpper.c_str()).c_str());
}

// The documents are opened without the database's lock: the image engine takes its own lock and
// calls back into the database while it loads.
bool CMainDatabase::FulltextDBBuildNewLocalOnly() {
    std::vector<uint32_t> keys;
    uint32_t nRows = 0;
    {
        CStoreLockGuard guard(m_lock, "FulltextDBBuildNewLocalOnly");
        nRows = static_cast<uint32_t>(m_db->rows.size());
        for (const CMainData& row : m_db->rows)
            if (row.AccessKey != 0) keys.push_back(row.AccessKey);
    }
    CVolltextDB& index = Volltext();
    Tracer().Write(11, "VolltextDB neu aufbauen. Alle Daten lokal vorhanden, %u Rows", nRows);
    for (uint32_t nKey : keys) {
        // Saving and loading again now and then keeps a long rebuild's work on disk.
        if ((nKey - 1) % 100 == 0) {
            if (!index.Save()) SetLastError(eNotCompleted, "FulltextDBBuildNewLocalOnly Save failed");
            if (!index.Load()) SetLastError(eNotCompleted, "FulltextDBBuildNewLocalOnly Load failed");
        }
        if (m_pImageLink == nullptr || !m_pImageLink->LoadFileLocalDocument(nKey)) {
            SetLastError(eNotCompleted, "FulltextDBBuildNewLocalOnly LoadFileLocalDocument AccessKey:%u failed", nKey);
            continue;
        }
        uint32_t nWords = 0;
        // AddAktDocument indexes the document LoadFileLocalDocument just loaded, so these two
        // calls must stay in this order.
        if (!index.AddAktDocument(nKey, nWords))
            SetLastError(eNotCompleted, "FulltextDBBuildNewLocalOnly AccessKey:%u failed", nKey);
    }
    Tracer().Write(11, "VolltextDB neu aufbauen. Alle Daten lokal vorhanden, %u Rows", nRows);
    // Failures for single documents are only recorded. Only the final save decides the result.
    if (!index.Save()) return SetLastError(index);
    return true;
}
