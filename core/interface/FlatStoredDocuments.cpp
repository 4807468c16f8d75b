// Flat functions: the image engine's stored documents (view, restore, build) and their subjects.
#include "core/image/ImageManager.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/StoredDocumentBuild.h"
#include "core/interface/velunora.h"

using interface_guard::Call;

namespace {
// Reinterprets the host's int key as uint32_t; -1 becomes 4294967295.
uint32_t Key(int nAccessKey) { return static_cast<uint32_t>(nAccessKey); }
}  // namespace

extern "C" {

bool imageLoadMemoryDocument(int nAccessKey, const uint8_t* pData, int nSize) {
  return Call("imageLoadMemoryDocument", false, [&] {
    CImageManager& engine = ImageManager();
    // Missing data or a size of 0 or less is refused before the cast to uint32_t.
    if (pData == nullptr || nSize <= 0)
      return engine.SetLastError(eInvalidData, "LoadMemoryDocument no document (size %d)", nSize);
    return engine.LoadMemoryDocument(Key(nAccessKey), pData, static_cast<uint32_t>(nSize));
  });
}

bool imageLoadFileLocalDocument(int nAccessKey) {
  return Call("imageLoadFileLocalDocument", false, [&] { return ImageManager().LoadFileLocalDocument(Key(nAccessKey)); });
}

int imageExistsFileLocalDocument(int nAccessKey) {
  return Call("imageExistsFileLocalDocument", 0,
              [&] { return static_cast<int>(ImageManager().ExistsFileLocalDocument(Key(nAccessKey))); });
}

// A file that is already there counts as restored.
bool imageRestoreFileLocalDocument(const char* szName, const uint8_t* pData, int nSize) {
  return Call("imageRestoreFileLocalDocument", false, [&] {
    CImageManager& engine = ImageManager();
    if (pData == nullptr || nSize <= 0)
      return engine.SetLastError(eInvalidData, "RestoreFileLocalDocument no document (size %d)", nSize);
    // Any result of 0 or more counts as success; a negative result is a failure.
    return engine.RestoreFileLocalDocument(szName, pData, static_cast<uint32_t>(nSize)) >= 0;
  });
}

char* imageStoreFileLocalDocument(int nAccessKey) {
  return Call("imageStoreFileLocalDocument", static_cast<char*>(nullptr),
              [&] { return ImageManager().StoreFileLocalDocument(Key(nAccessKey)); });
}

bool imageStoreToMemory(uint8_t** ppData, int* pnSize) {
  // With either out pointer null, StoreToMemory is not called and the result is false.
  return Call("imageStoreToMemory", false, [&] { return ppData && pnSize && ImageManager().StoreToMemory(ppData, pnSize); });
}

bool imageBuildDokument(const uint32_t* pPages, int nPageCount, int nAccessKey, bool bToQueue, int nUpdateMode,
                        int nQueueEntry) {
  return Call("imageBuildDokument", false, [&] {
    // The checks of the page list, count and modes are all left to BuildStoredDocument.
    return BuildStoredDocument(pPages, nPageCount, nAccessKey, bToQueue, nUpdateMode, nQueueEntry);
  });
}

char* libGetSubject(int nAccessKey) {
  // The access key is reinterpreted through Key before the engine looks up the subject.
  return Call("libGetSubject", static_cast<char*>(nullptr), [&] { return ImageManager().GetSubject(Key(nAccessKey)); });
}

}  // extern "C"
