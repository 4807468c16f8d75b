// Flat functions: the full-text index of stored documents.
#include "core/foundation/Tracer.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"
#include "core/store/VolltextDB.h"

using store_guard::StoreCall;

extern "C" {

// Hands MainDatabase's FulltextSearch result to the host as an int, with 0 given to StoreCall as
// the value for a failed call.
int libFulltextSearch(const char* szWords) {
  return StoreCall("libFulltextSearch", 0, [&] { return MainDatabase().FulltextSearch(szWords); });
}

bool libFulltextCloseDoc(void) {
  return StoreCall("libFulltextCloseDoc", false, [] { return VolltextDB().CloseDoc(); });
}

// Always the caller's copy, also the empty text of a document without text.
char* libFulltextGetTextDocument(int nPage) {
  return StoreCall("libFulltextGetTextDocument", static_cast<char*>(nullptr), [&] {
    char* szText = VolltextDB().GetTextDocument(nPage, nullptr, 0, 0, nullptr, nullptr);
    return szText ? szText : store_guard::CopyForHost("");
  });
}

bool libFulltextCreateNewDB(void) {
  return StoreCall("libFulltextCreateNewDB", false, [] { return VolltextDB().Create(); });
}

bool libFulltextAddAktDocument(uint32_t nKey, bool bSave, uint32_t* pnWords) {
  return StoreCall("libFulltextAddAktDocument", false, [&] {
    uint32_t nWords = 0;
    CVolltextDB& index = VolltextDB();
    // The count starts at 0 and is copied out whether or not the add succeeds, so pnWords receives
    // whatever AddAktDocument left in it.
    const bool bAdded = index.AddAktDocument(nKey, nWords);
    if (pnWords) *pnWords = nWords;
    // No save without a successful add or without bSave; for example, bAdded true and bSave false
    // returns true with no Save.
    if (!bAdded || !bSave) return bAdded;
    // With bSave, the result is the Save result, traced at level 11 on success and level 3 on
    // failure.
    if (index.Save()) {
      Tracer().Write(11, "Volltextdb Neuanlage OK");
      return true;
    }
    Tracer().Write(3, "Volltextdb Neuanlage failed");
    return false;
  });
}

}  // extern "C"
