/*
 * Whole-file read and write helpers built only on CEnv's virtual file operations, so they work the
 * same on every environment.
 */
#include "core/foundation/Env.h"

#include <cerrno>

EnvErrno CEnv::ReadFileToBytes(const std::string& sPath, std::vector<uint8_t>* pData) {
  pData->clear();
  std::unique_ptr<CEnvFile> file;
  if (EnvErrno nErr = OpenFile(sPath, enOpenMode::eRead, &file)) return nErr;
  uint64_t nSize = 0;
  if (EnvErrno nErr = file->Size(&nSize)) return nErr;
  // Checked before the cast to size_t, so a file too large for the vector fails with EFBIG instead
  // of being cut.
  if (nSize > pData->max_size()) return EFBIG;
  pData->resize(static_cast<size_t>(nSize));
  size_t nRead = 0;
  if (EnvErrno nErr = file->ReadAt(0, *pData, &nRead)) return nErr;
  // Keeps only the bytes actually read when the file is shorter than its reported size.
  pData->resize(nRead);
  return file->Close();
}

EnvErrno CEnv::WriteBytesToFile(const std::string& sPath, std::span<const uint8_t> data) {
  std::unique_ptr<CEnvFile> file;
  if (EnvErrno nErr = OpenFile(sPath, enOpenMode::eCreate, &file)) return nErr;
  if (EnvErrno nErr = file->Append(data)) return nErr;
  // Sync runs before Close so the written bytes are durable.
  if (EnvErrno nErr = file->Sync()) return nErr;
  return file->Close();
}
