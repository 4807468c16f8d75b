#include "core/interface/StoredDocumentBuild.h"

#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/store/MainDatabase.h"

namespace {
constexpr uint8_t kKeepPasswordStore = 255;

void ReportBuildFailure(const CImageManager& engine, int nAccessKey, int nUpdateMode) {
  CMainDatabase& database = MainDatabase();
  if (engine.nLastError() == ePublicFolderRecreated) {
    database.SetLastError(ePublicFolderRecreated, "BuildDokument %d Warning. PublicFolder neu angelegt", nAccessKey);
    return;
  }
  if (nUpdateMode != CImageManager::eDocNew && nUpdateMode != CImageManager::eDocFromInQueue) return;
  // Load starts by clearing the error: the failure is recorded after it, so the host still sees it.
  if (database.Load(nullptr, nullptr, "", kKeepPasswordStore))
    database.SetLastError(eNotCompleted, "BuildDokument %d failed. RemoveRow", nAccessKey);
  else
    database.SetLastError(eNotCompleted, "BuildDokument Load after BuildDokument failed failed. State unknown");
}
}  // namespace

bool BuildStoredDocument(const uint32_t* pPages, int nPageCount, int nAccessKey, bool bToQueue, int nUpdateMode,
                         int nQueueEntry) {
  CImageManager& engine = ImageManager();
  bool bBuilt;
  // The engine reads nPageCount numbers: a count beyond the stack would read past the host's array.
  if (nPageCount < 0 || (pPages != nullptr && static_cast<uint32_t>(nPageCount) > engine.nPages())) {
    bBuilt = engine.SetLastError(eInvalidData, "BuildDokument page count %d for %u pages", nPageCount, engine.nPages());
  } else {
    bBuilt = engine.BuildDokument(pPages, static_cast<uint32_t>(nPageCount), static_cast<uint32_t>(nAccessKey),
                                  bToQueue, nUpdateMode, static_cast<uint32_t>(nQueueEntry), false);
  }
  Tracer().Write(41, "imageBuildDokument rc:%d", bBuilt ? 1 : 0);
  if (!bBuilt) ReportBuildFailure(engine, nAccessKey, nUpdateMode);
  return bBuilt;
}
