// The document store's view of the image engine: re-writing a document under the name of its new
// revision and opening a stored document for the full-text rebuild. The start-up registers one
// over ImageManager() with CMainDatabase::SetImageLink.
#pragma once

#include "core/store/StoreImageLink.h"

class CEnv;
class CImageManager;

class CImageEngineStoreLink : public CStoreImageLink {
 public:
  // engine and pEnv (null: the real one) must outlive the link; pEnv reads the engine's folders.
  explicit CImageEngineStoreLink(CImageManager& engine, CEnv* pEnv = nullptr);

  // The engine writes the document it has open; when that is not nKey, the document is first
  // opened from its old file, so no other document is ever stored under nKey's new name. While a
  // page stack or another document is being edited that would lose the edits: refused (error 8).
  bool CopyAndUploadOnly(uint32_t nKey, const char* szOldFilename) override;
  bool LoadFileLocalDocument(uint32_t nKey) override;

 private:
  bool OpenOldFile(uint32_t nKey, const char* szOldFilename);

  CImageManager& m_engine;
  CEnv* m_pEnv;
};
