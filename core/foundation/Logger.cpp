/*
 * Writes formatted lines to one log file opened through the object's CEnv. Open closes any
 * previous file and records the level. WriteLog formats into a fixed buffer, puts sLinePrefix in
 * front and appends the line in one call. Close drops the level to off before closing.
 * CLoggerIdent prefixes each line with a counter that Increment raises and Open resets to 0.
 */
#include "core/foundation/Logger.h"

#include <cstdarg>
#include <string>

#include "core/foundation/Format.h"

CLogger::CLogger(CEnv* pEnv) : CTraceFile(pEnv) {}

CLogger::~CLogger() { Close(); }

bool CLogger::Open(const char* szPath, int nLevel, bool bAppend) {
  Close();
  StoreTraceLevel(nLevel);
  // Level off records the level but opens nothing, so WriteLog stays silent.
  if (nLevel == kTraceLevelOff) return true;
  SetTraceFile(szPath);
  std::unique_ptr<CEnvFile> file;
  EnvErrno nErr = Env()->OpenFile(szPath ? szPath : "", bAppend ? CEnv::enOpenMode::eAppend : CEnv::enOpenMode::eCreate,
                                  &file);
  if (nErr != kEnvOk) {
    TRACE("CLogger Open errno:%d fopen %s", nErr, szPath ? szPath : "");
    return false;
  }
  m_pFile = std::move(file);
  return true;
}

void CLogger::WriteLog(const char* szFormat, ...) {
  if (GetTraceLevel() == kTraceLevelOff || m_pFile == nullptr || szFormat == nullptr) return;
  char szLine[kTraceMaxMessage + 1];
  va_list args;
  va_start(args, szFormat);
  // A formatting error writes an empty line instead of a partial buffer.
  if (VFormatC(szLine, sizeof(szLine), szFormat, args) < 0) szLine[0] = '\0';
  va_end(args);
  // Failures while building or appending the line are traced and never reach the caller.
  try {
    std::string sLine = sLinePrefix() + szLine + "\n";
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(sLine.data()), sLine.size());
    if (EnvErrno nErr = m_pFile->Append(bytes)) TRACE("CLogger write errno:%d %s", nErr, sTraceFile().c_str());
  } catch (...) {
    TRACE("CLogger::WriteLog exception");
  }
}

bool CLogger::Close() {
  // The level is set to off first, so WriteLog ignores calls even when closing fails.
  StoreTraceLevel(kTraceLevelOff);
  if (m_pFile == nullptr) return true;
  EnvErrno nErr = m_pFile->Close();
  m_pFile.reset();
  if (nErr != kEnvOk) {
    Tracer().Write(3, "CLogger::Close %s failed. errno:%d", sTraceFile().c_str(), nErr);
    return false;
  }
  return true;
}

bool CLoggerIdent::Open(const char* szPath, int nLevel, bool bAppend) {
  m_nIdent = 0;
  return CLogger::Open(szPath, nLevel, bAppend);
}

std::string CLoggerIdent::sLinePrefix() const { return sFormatC("%u: ", m_nIdent); }
