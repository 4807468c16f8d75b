/*
 * Formats levelled trace lines and appends each one to the trace file, reopening the file for
 * every line through the CEnv file interface and trimming it to its newest part once it passes the
 * size cap. Write, WriteString and DumpBinary filter through Passes, then build the time prefix,
 * tag, message and optional tick stamp and hand the line to AppendLine, the only writer, which
 * works under m_mutex. Banners from OpenTrace, SetTraceLevel and Reset skip the level filter.
 * Fields guarded by m_mutex are copied out before WriteBanner runs, because AppendLine takes that
 * non-recursive mutex again.
 */
#include "core/foundation/Tracer.h"

#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <vector>

#include "core/foundation/Format.h"
#include "core/foundation/HostCallbacks.h"

namespace {

// Bytes moved per read and write while trimming; the copy to the dump folder uses 1,024-byte
// blocks.
constexpr size_t kTrimChunk = 4024;
constexpr size_t kCopyChunk = 1024;
constexpr const char* kTraceCopyName = "VelunoraTrace.TXT";

// Tag written after the time prefix; levels above 13 have none.
const char* sLevelTag(int nLevel) {
  // Level 1 gets the fatal tag, 0 and 2 to 4 the error tag, 12 its own tag, and the rest of 5 to
  // 13 the warning tag; for example level 7 gets the warning tag and level 14 none.
  if (nLevel == 1) return " *** FATAL ERROR *** ";
  if (nLevel == 0 || (nLevel >= 2 && nLevel <= 4)) return " ERROR ";
  if (nLevel == 12) return " WORAROUND ";
  if (nLevel >= 5 && nLevel <= 13) return " WARNUNG ";
  return "";
}

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::mutex& DumpPathMutex() {
  // The mutex and the path are heap objects that are never destroyed, so they stay usable while
  // other statics are torn down at exit.
  static std::mutex* pMutex = new std::mutex();
  return *pMutex;
}

std::string& DumpPath() {
  static std::string* pPath = new std::string();
  return *pPath;
}

// Application and library version in the banners: AA.BB.CC.DD, the first part blank-padded.
std::string sVersionParts(uint32_t nVersion) {
  return sFormatC("%2d.%02d.%02d.%02d", static_cast<int>(nVersion / 1000000),
                  static_cast<int>((nVersion / 10000) % 100), static_cast<int>((nVersion / 100) % 100),
                  static_cast<int>(nVersion % 100));
}
// The library version shown beside the application version: 1.06.00.06.
constexpr uint32_t kLibraryVersion = 1060006;

}  // namespace

void TRACE(const char*, ...) {}
void TRACE2(const char*) {}

void SetDumpPath(const char* szPath) {
  std::lock_guard<std::mutex> lock(DumpPathMutex());
  DumpPath() = szPath ? szPath : "";
}

std::string sDumpPath() {
  std::lock_guard<std::mutex> lock(DumpPathMutex());
  return DumpPath();
}

CTraceFile::CTraceFile(CEnv* pEnv) : m_pEnv(pEnv) {}

void CTraceFile::SetEnv(CEnv* pEnv) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pEnv.store(pEnv);
}

bool CTraceFile::Passes(int nLevel) const {
  int nCurrent = m_nTraceLevel.load();
  // Example: at level 88 a level-55 line passes and a level-99 line does not; at level 0 nothing
  // passes.
  if (nCurrent == kTraceLevelOff || nLevel > nCurrent) return false;
  // At level 77 only level-77 and level-0 lines remain.
  return !(nCurrent == kTraceLevelQuiet && nLevel != kTraceLevelQuiet && nLevel != 0);
}

std::string CTraceFile::sTimePrefix() {
  std::tm tm{};
  CEnv* pEnv = Env();
  if (!pEnv->LocalTime(pEnv->NowSeconds(), &tm)) return "0.00 0:00:00 ";
  // Day.month hour:minutes:seconds without a year, for example "7.03 9:05:02 ".
  return sFormatC("%d.%02d %d:%02d:%02d ", tm.tm_mday, tm.tm_mon + 1, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string CTraceFile::sTickStamp() {
  // Two millisecond counts on the processor clock, since StartPerform and since the previous
  // stamp; the last mark then moves to now.
  int64_t nNow = Env()->ProcessorMicros() / 1000;
  std::string s = sFormatC("\tTicks %d %d", static_cast<int>(nNow - m_nStartTicks.load()),
                           static_cast<int>(nNow - m_nLastTicks.load()));
  m_nLastTicks.store(nNow);
  return s;
}

void CTraceFile::Write(int nLevel, const char* szFormat, ...) {
  if (!Passes(nLevel) || szFormat == nullptr) return;
  try {
    char szMessage[kTraceMaxMessage + 1];
    va_list args;
    va_start(args, szFormat);
    // A negative result from the formatter empties the message.
    int n = VFormatC(szMessage, sizeof(szMessage), szFormat, args);
    va_end(args);
    if (n < 0) szMessage[0] = '\0';

    std::string sLine;
    // Raw lines (level 55) carry the message alone, with no time prefix, tag or tick stamp.
    if (nLevel == kTraceLevelRaw) {
      sLine = szMessage;
    } else {
      sLine = sTimePrefix();
      if (nLevel <= 13) sLine += sLevelTag(nLevel);
      sLine += szMessage;
      // Level-10 lines also go to SendToAppCenter with the unprefixed message.
      if (nLevel == 10) SendToAppCenter(10, "TRACE", szMessage, "");
    }
    TRACE("%s", szMessage);
    if (nLevel != kTraceLevelRaw && m_bTicks.load()) sLine += sTickStamp();
    sLine += '\n';
    AppendLine(sLine);
  } catch (...) {
    TRACE("CTraceFile::Write exception");
  }
}

void CTraceFile::WriteString(int nLevel, const char* szText) {
  if (!Passes(nLevel) || szText == nullptr) return;
  try {
    std::string sLine = sTimePrefix();
    if (nLevel <= 13) sLine += sLevelTag(nLevel);
    sLine += szText;
    TRACE2(szText);
    if (m_bTicks.load()) sLine += sTickStamp();
    sLine += '\n';
    AppendLine(sLine);
  } catch (const std::exception& e) {
    TRACE("************************************************** CTraceFile::WriteString Excetion %s %s",
          e.what(), szText);
  }
}

void CTraceFile::DumpBinary(int nLevel, const void* pData, int nLength) {
  if (!Passes(nLevel)) return;
  if (pData == nullptr) {
    Write(nLevel, "DumpBinary pData == NULL");
    return;
  }
  if (nLength <= 0) {
    Write(nLevel, "DumpBinary nSize = 0");
    return;
  }
  const auto* pBytes = static_cast<const uint8_t*>(pData);
  // Example: 20 bytes give two passes, offset 0 with 16 bytes and offset 0x10 with 4 bytes; each
  // pass writes two lines.
  for (int nOffset = 0; nOffset < nLength; nOffset += 16) {
    // Three characters per byte ("%02X ") times 16, plus the NUL.
    char szText[16 * 3 + 1];
    size_t nPos = 0;
    for (int i = nOffset; i < nLength && i < nOffset + 16; ++i)
      nPos += static_cast<size_t>(FormatC(szText + nPos, sizeof(szText) - nPos, "%02X ", pBytes[i]));
    szText[nPos] = '\0';
    Write(nLevel, "DumpBinary %X %s", static_cast<unsigned>(nOffset), szText);
    WriteString(nLevel, szText);
  }
}

void CTraceFile::AppendLine(const std::string& sLine) {
  // Open, append, trim and close all happen under this lock, so lines from different threads never
  // interleave.
  std::lock_guard<std::mutex> lock(m_mutex);
  std::unique_ptr<CEnvFile> file;
  if (EnvErrno nErr = Env()->OpenFile(m_sTraceFile, CEnv::enOpenMode::eAppend, &file)) {
    // Failures are reported only to TRACE, which prints nothing, and the line is dropped.
    TRACE("errno:%d fopen %s", nErr, m_sTraceFile.c_str());
    return;
  }
  if (EnvErrno nErr = file->Append(Bytes(sLine))) {
    TRACE("errno:%d write %s", nErr, m_sTraceFile.c_str());
    return;
  }
  TrimLocked(*file);
  (void)file->Close();
}

// Keeps the newest part of the file once it passes the cap. The first kept line may start mid-line.
void CTraceFile::TrimLocked(CEnvFile& file) {
  uint64_t nSize = 0;
  int64_t nMax = m_nMaxFileSize.load();
  if (file.Size(&nSize) != kEnvOk || nSize <= static_cast<uint64_t>(nMax)) return;
  // Example with the default cap of 5,000,000 bytes and 90 percent: a file of 5,000,120 bytes
  // keeps its last 4,500,000 bytes, read from offset 500,120.
  uint64_t nKeep = static_cast<uint64_t>(nMax / 100) * static_cast<uint64_t>(m_nKeepPercent.load());
  uint64_t nFrom = nSize - nKeep;
  std::vector<uint8_t> chunk(kTrimChunk);
  // Moves the tail to the front chunk by chunk. Each write lands before the region still to be
  // read, because nFrom is above 0. A failed or empty read stops the copy early, and the
  // truncation still follows.
  for (uint64_t nDone = 0; nDone < nKeep;) {
    size_t nWant = static_cast<size_t>(std::min<uint64_t>(kTrimChunk, nKeep - nDone));
    size_t nRead = 0;
    if (file.ReadAt(nFrom + nDone, std::span(chunk.data(), nWant), &nRead) != kEnvOk || nRead == 0) break;
    if (file.WriteAt(nDone, std::span(chunk.data(), nRead)) != kEnvOk) break;
    nDone += nRead;
  }
  if (EnvErrno nErr = file.Truncate(nKeep)) TRACE("errno:%d truncate %s", nErr, m_sTraceFile.c_str());
}

// Banners pass whatever the level, as if the level were raised to 999 for their one line.
void CTraceFile::WriteBanner(const std::string& sBanner) {
  try {
    std::string sLine = sTimePrefix() + sBanner;
    TRACE2(sBanner.c_str());
    if (m_bTicks.load()) sLine += sTickStamp();
    sLine += '\n';
    AppendLine(sLine);
  } catch (...) {
    TRACE("CTraceFile::WriteBanner exception");
  }
}

void CTraceFile::OpenTrace(int nLevel, const char* szPath, const char* szAppName, uint32_t nVersion) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sTraceFile = szPath ? szPath : "";
    m_sAppName = szAppName ? szAppName : "";
    m_nVersion = nVersion;
  }
  // The banner is written before the new level is stored and before ticks start, so it carries a
  // tick stamp only if ticks were already on.
  if (nLevel != kTraceLevelOff) {
    WriteBanner(sFormatC("***** Start %s Version %s Dll-Version %s Apple *****", szAppName ? szAppName : "",
                         sVersionParts(nVersion).c_str(), sVersionParts(kLibraryVersion).c_str()));
    if (nLevel == kTraceLevelDefault || nLevel == kTraceLevelQuiet) StartPerform();
  }
  m_nTraceLevel.store(nLevel);
}

void CTraceFile::SetTraceLevel(int nLevel) {
  // Ticks restart first, so the level banner already carries a fresh tick stamp.
  if (nLevel == kTraceLevelDefault || nLevel == kTraceLevelQuiet) StartPerform();
  if (nLevel != kTraceLevelOff) WriteBanner(sFormatC("SetTraceLevel %d", nLevel));
  m_nTraceLevel.store(nLevel);
}

void CTraceFile::SetTraceFile(const char* szPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sTraceFile = szPath ? szPath : "";
}

std::string CTraceFile::sTraceFile() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sTraceFile;
}

void CTraceFile::SetTraceFileSize(int32_t nSize) {
  // Example: 1,000 becomes 5,000 and 200,000,000 becomes 100,240,000.
  if (nSize <= kTraceMinMaxSize) nSize = kTraceMinMaxSize;
  if (nSize > kTraceMaxMaxSize) nSize = kTraceMaxMaxSize;
  m_nMaxFileSize.store(nSize);
}

bool CTraceFile::Reset() {
  std::string sAppName;
  uint32_t nVersion = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::unique_ptr<CEnvFile> file;
    if (EnvErrno nErr = Env()->OpenFile(m_sTraceFile, CEnv::enOpenMode::eCreate, &file)) {
      TRACE("CTraceFile::Reset errno:%d fopen %s", nErr, m_sTraceFile.c_str());
      return false;
    }
    (void)file->Close();
    // Copied under the lock; the banner is written only after the lock is released.
    sAppName = m_sAppName;
    nVersion = m_nVersion;
  }
  WriteBanner(sFormatC("***** Reset %s Version %s Dll-Version %s x64 *****", sAppName.c_str(),
                       sVersionParts(nVersion).c_str(), sVersionParts(kLibraryVersion).c_str()));
  return true;
}

void CTraceFile::StartPerform() {
  int64_t nNow = Env()->ProcessorMicros() / 1000;
  m_nStartTicks.store(nNow);
  m_nLastTicks.store(nNow);
  m_bTicks.store(true);
}

void CTraceFile::FinishPerform() { m_bTicks.store(false); }

void CTraceFile::CopyToPicture() {
  TRACE("CTraceFile::CopyToPicture()");
  // The lock is held for the whole copy, so no line is appended or trimmed meanwhile; sDumpPath
  // uses its own mutex.
  std::lock_guard<std::mutex> lock(m_mutex);
  CEnv* pEnv = Env();
  std::unique_ptr<CEnvFile> source;
  if (EnvErrno nErr = pEnv->OpenFile(m_sTraceFile, CEnv::enOpenMode::eRead, &source)) {
    TRACE("CopyToPicture errno:%d fopen %s", nErr, m_sTraceFile.c_str());
    return;
  }
  std::string sTarget = sDumpPath() + kTraceCopyName;
  std::unique_ptr<CEnvFile> target;
  if (EnvErrno nErr = pEnv->OpenFile(sTarget, CEnv::enOpenMode::eCreate, &target)) {
    TRACE("CTraceFile::CopyToPicture errno:%d OutFile fopen %s", nErr, sTarget.c_str());
    return;
  }
  std::vector<uint8_t> block(kCopyChunk);
  for (uint64_t nOffset = 0;;) {
    size_t nRead = 0;
    // Stops at the first empty or failed read or failed append; the target keeps whatever was
    // copied up to that point.
    if (source->ReadAt(nOffset, block, &nRead) != kEnvOk || nRead == 0) break;
    if (target->Append(std::span(block.data(), nRead)) != kEnvOk) break;
    nOffset += nRead;
  }
  (void)target->Close();
  TRACE("CTraceFile::CopyToPicture exit");
}

CTraceFile& Tracer() {
  static CTraceFile* pTracer = new CTraceFile();  // never destroyed: threads may trace during exit
  return *pTracer;
}
