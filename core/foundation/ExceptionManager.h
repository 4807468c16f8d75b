// Crash-handler switch kept for the flat interface's trace opening; crash handling is not active.
#pragma once

class CExceptionManager {
 public:
  // Writes "CExceptionManager nicht aktiviert" at level 41; false.
  bool Init();
};

// Built on first use and never destroyed.
CExceptionManager& ExceptionManager();
