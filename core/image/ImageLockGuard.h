// Holds the image engine's image lock for one scope, so that every path out of an operation
// releases it.
#pragma once

#include "core/image/ImageManager.h"

class CImageLockGuard {
 public:
  CImageLockGuard(CImageManager& engine, const char* szName, bool bLock = true)
      : m_engine(engine), m_szName(szName), m_bLocked(bLock) {
    if (m_bLocked) m_engine.LockCVImage(m_szName);
  }
  ~CImageLockGuard() {
    if (m_bLocked) m_engine.UnLockCVImage(m_szName);
  }
  CImageLockGuard(const CImageLockGuard&) = delete;
  CImageLockGuard& operator=(const CImageLockGuard&) = delete;

 private:
  CImageManager& m_engine;
  const char* m_szName;
  bool m_bLocked;
};
