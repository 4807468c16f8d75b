/*
 * Init only traces a fixed notice at level 41 and returns false; the manager is a singleton that
 * is never deleted.
 */
#include "core/foundation/ExceptionManager.h"

#include "core/foundation/Tracer.h"

bool CExceptionManager::Init() {
  Tracer().Write(41, "CExceptionManager nicht aktiviert");
  return false;
}

CExceptionManager& ExceptionManager() {
  static CExceptionManager* pManager = new CExceptionManager();
  return *pManager;
}
