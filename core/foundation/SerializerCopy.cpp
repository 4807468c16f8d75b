// The copy operations of CSerializer: handing a buffer on, appending data and files, copying files.
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/foundation/Serializer.h"

// Resets other first, which releases whatever it held, then hands over buffer, position and flags.
// This instance then forgets the buffer, so only other frees it. Neither the open file handle nor
// the path is moved; each instance keeps its own.
bool CSerializer::MoveToMemory(CSerializer& other) {
  other.ResetState();
  other.m_pData = m_pData;
  other.m_nSize = m_nSize;
  other.m_nAktOffset = m_nAktOffset;
  other.m_nBlockSize = m_nBlockSize;
  other.m_nFlushed = m_nFlushed;
  other.m_bBackup = m_bBackup;
  other.m_bTmpSave = m_bTmpSave;
  other.m_bEncrypted = m_bEncrypted;
  other.m_bDirect = m_bDirect;
  other.m_bWrite = m_bWrite;
  other.m_bOwnsImage = m_bOwnsImage;
  m_pData = nullptr;
  m_nSize = 0;
  m_nAktOffset = 0;
  m_nBlockSize = 0;
  m_bOwnsImage = false;
  return true;
}

// Copies through one 32 KiB heap block. n > 0 limits the count; otherwise everything left is
// copied. A write failure in other is copied into this instance's error.
bool CSerializer::AppendTo(CSerializer& other, int32_t n) {
  std::vector<uint8_t> block;
  try {
    block.resize(kAppendBlockSize);
  } catch (const std::bad_alloc&) {
    return SetLastErrorDetails(eOutOfMemory, "Append malloc failed", "Size: %u", kAppendBlockSize);
  }
  // Example: n = 70000 copies 32768, 32768 and then 4464 bytes; the short last block ends the
  // loop.
  uint64_t nRest = n > 0 ? static_cast<uint64_t>(n) : nBytesLeft();
  bool bResult = true;
  while (nRest > 0) {
    uint64_t nAvailable = nBytesLeft();
    uint32_t nBlock = static_cast<uint32_t>(nRest < kAppendBlockSize ? nRest : kAppendBlockSize);
    // Never asks Read for more than is left. When the source runs out before n bytes, the loop
    // ends with what was copied, and the result is still true.
    if (nBlock > nAvailable) nBlock = static_cast<uint32_t>(nAvailable);
    if (nBlock == 0) break;
    if (!Read(block.data(), nBlock)) return false;
    bResult = other.Write(block.data(), nBlock);
    if (!bResult) return SetLastError(other);
    nRest -= nBlock;
    if (nBlock < kAppendBlockSize) break;
  }
  return bResult;
}

// Reads the whole source file into memory and writes it as a u32 length followed by the bytes.
// Example: a 1000-byte file adds 1004 bytes. A null path becomes an empty one and fails at the
// open.
bool CSerializer::AppendFile(const char* szPath) {
  std::string sPath = szPath ? szPath : "";
  std::unique_ptr<CEnvFile> file;
  EnvErrno nErr = m_pEnv->OpenFile(sPath, CEnv::enOpenMode::eRead, &file);
  if (nErr != kEnvOk)
    return SetLastErrorDetails(eFailed, "AppendFile Quelle open failed", "File %s errno:%d ", sPath.c_str(), nErr);
  uint64_t nSize = 0;
  nErr = file->Size(&nSize);
  // Files of 10 bytes or less are refused as too small, and so is a failed size query.
  if (nErr != kEnvOk || nSize <= 10)
    return SetLastErrorDetails(eFailed, "AppendFile SRCFile to small", "SRCFile %s size %llu", sPath.c_str(),
                               (unsigned long long)nSize);
  // The stored length is a u32, so larger files are error 3.
  if (nSize > UINT32_MAX)
    return SetLastErrorDetails(eTooLong, "AppendFile SRCFile zu gross", "SRCFile %s size %llu", sPath.c_str(),
                               (unsigned long long)nSize);
  std::vector<uint8_t> data;
  try {
    data.resize(static_cast<size_t>(nSize));
  } catch (const std::bad_alloc&) {
    return SetLastErrorDetails(eOutOfMemory, "AppendFile mallocfailed", "Size:%llu", (unsigned long long)nSize);
  }
  size_t nRead = 0;
  nErr = file->ReadAt(0, data, &nRead);
  if (nErr != kEnvOk || nRead != nSize)
    return SetLastErrorDetails(eFailed, "AppendFile fread failed", "ReadBytes:%zu, needtoread:%llu", nRead,
                               (unsigned long long)nSize);
  return Write(static_cast<uint32_t>(nSize)) && Write(data.data(), static_cast<uint32_t>(nSize));
}

// Copies in 4 KiB blocks until ReadAt returns no bytes. With bTmp the copy goes to dst + ".TMP"
// and is synced, closed and renamed in that order, so dst keeps its old content until a complete
// copy replaces it.
bool CSerializer::CopyFile(const char* szSrcPath, const char* szDstPath, bool bTmp) {
  std::string sSrc = szSrcPath ? szSrcPath : "";
  std::string sDst = szDstPath ? szDstPath : "";
  std::string sTarget = bTmp ? sDst + ".TMP" : sDst;
  std::unique_ptr<CEnvFile> src;
  std::unique_ptr<CEnvFile> dst;
  EnvErrno nErr = m_pEnv->OpenFile(sSrc, CEnv::enOpenMode::eRead, &src);
  if (nErr != kEnvOk)
    return SetLastErrorDetails(eFailed, "CopyFile SRCFile open failed", "SRCFile %s errno:%d ", sSrc.c_str(), nErr);
  nErr = m_pEnv->OpenFile(sTarget, CEnv::enOpenMode::eCreate, &dst);
  if (nErr != kEnvOk)
    return SetLastErrorDetails(eFailed, "CopyFile DestFile open failed", "DestFile %s errno:%d ", sTarget.c_str(),
                               nErr);
  // Closes the target on every failure after it was opened. Only the ".TMP" file of bTmp is
  // removed; a direct copy keeps its partial content at dst.
  auto fail = [&](bool bResult) {
    dst.reset();
    if (bTmp) (void)m_pEnv->RemoveFile(sTarget);
    return bResult;
  };
  uint8_t block[kCopyBlockSize];
  uint64_t nPos = 0;
  for (;;) {
    size_t nRead = 0;
    nErr = src->ReadAt(nPos, block, &nRead);
    if (nErr != kEnvOk) return fail(SetLastError(eFailed, "CopyFile read failed. errno:%d ", nErr));
    if (nRead == 0) break;
    nErr = dst->Append({block, nRead});
    if (nErr != kEnvOk)
      return fail(SetLastError(eFailed, "CopyFile write failed %zu toWrite, %d written. errno:%d ", nRead, 0, nErr));
    nPos += nRead;
  }
  if (bTmp) {
    // Each step runs only if the one before succeeded, so the rename happens only after the data
    // is on disk and the file is closed.
    nErr = dst->Sync();
    if (nErr == kEnvOk) nErr = dst->Close();
    if (nErr == kEnvOk) nErr = m_pEnv->RenameFile(sTarget, sDst);
    if (nErr != kEnvOk)
      return fail(SetLastError(eFailed, "CopyFile File %s kann nicht in %s umbenannt werden. errno:%d ",
                               sTarget.c_str(), sDst.c_str(), nErr));
    return true;
  }
  nErr = dst->Close();
  if (nErr != kEnvOk) return SetLastError(eFailed, "CopyFile DestFile %s close failed. errno:%d ", sDst.c_str(), nErr);
  return true;
}
