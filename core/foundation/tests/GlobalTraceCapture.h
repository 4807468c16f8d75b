// Points the global tracer at an in-memory file for one test and restores it afterwards.
#pragma once

#include <string>

#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"

// Saves the tracer's environment, file name and level in its initialisers before replacing them;
// the destructor sets all three back and calls FinishPerform again, as the constructor does after
// switching.
class CGlobalTraceCapture {
 public:
  static constexpr const char* kPath = "global-trace.txt";

  // Level 41 is the default; tests that need another level pass it, as JsonBaseTest does with 3.
  explicit CGlobalTraceCapture(int nLevel = 41)
      : m_pPreviousEnv(Tracer().Env()),
        m_sPreviousPath(Tracer().sTraceFile()),
        m_nPreviousLevel(Tracer().GetTraceLevel()) {
    Tracer().SetEnv(&m_env);
    Tracer().SetTraceFile(kPath);
    Tracer().SetTraceLevel(nLevel);
    Tracer().FinishPerform();
    Clear();
  }
  ~CGlobalTraceCapture() {
    Tracer().SetEnv(m_pPreviousEnv);
    Tracer().SetTraceFile(m_sPreviousPath.c_str());
    Tracer().SetTraceLevel(m_nPreviousLevel);
    Tracer().FinishPerform();
  }
  CGlobalTraceCapture(const CGlobalTraceCapture&) = delete;
  CGlobalTraceCapture& operator=(const CGlobalTraceCapture&) = delete;

  std::string Content() { return m_env.sFileContent(kPath); }
  // Removing the in-memory file makes Content return an empty string; the remove's result is
  // discarded.
  void Clear() { (void)m_env.RemoveFile(kPath); }

 private:
  CMemEnv m_env;
  CEnv* m_pPreviousEnv;
  std::string m_sPreviousPath;
  int m_nPreviousLevel;
};
