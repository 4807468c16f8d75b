#include "core/image/ImageEngineStoreLink.h"

#include <string>
#include <vector>

#include "core/foundation/Env.h"
#include "core/image/ImageManager.h"

CImageEngineStoreLink::CImageEngineStoreLink(CImageManager& engine, CEnv* pEnv)
    : m_engine(engine), m_pEnv(pEnv ? pEnv : CEnv::Default()) {}

bool CImageEngineStoreLink::CopyAndUploadOnly(uint32_t nKey, const char* szOldFilename) {
  const CImageManager::enEditMode mode = m_engine.EditMode();
  const bool bOpen = mode != CImageManager::eEditScannedPages && m_engine.nAktAccessKey() == nKey;
  if (!bOpen) {
    // Opening it would end the editing of a page stack or another document and lose its changes.
    const bool bIdle = mode == CImageManager::eViewAktDoc || (mode == CImageManager::eEditScannedPages && m_engine.nPages() == 0);
    if (!bIdle)
      return m_engine.SetLastError(eInvalidState, "CopyAndUploadOnly AccessKey:%u nicht geoeffnet, EditMode:%d", nKey,
                                   static_cast<int>(mode));
    if (!OpenOldFile(nKey, szOldFilename)) return false;
  }
  return m_engine.CopyAndUploadOnly(nKey, szOldFilename);
}

bool CImageEngineStoreLink::LoadFileLocalDocument(uint32_t nKey) { return m_engine.LoadFileLocalDocument(nKey); }

bool CImageEngineStoreLink::OpenOldFile(uint32_t nKey, const char* szOldFilename) {
  // The row already names the new revision, so the document is read by its old name.
  const std::string sOld = m_engine.sAppPathValue() + "/dokumentes/" + (szOldFilename ? szOldFilename : "");
  std::vector<uint8_t> data;
  const EnvErrno nErr = m_pEnv->ReadFileToBytes(sOld, &data);
  if (nErr != kEnvOk || data.empty())
    return m_engine.SetLastError(eNotFound, "CopyAndUploadOnly %s nicht lesbar errno:%d", sOld.c_str(), nErr);
  return m_engine.LoadMemoryDocument(nKey, data.data(), static_cast<uint32_t>(data.size()));
}
