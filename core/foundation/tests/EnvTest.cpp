/*
 * Runs one shared file-operation script on the POSIX environment in a fresh temporary directory
 * and on the in-memory CMemEnv, so both must agree on errno values and contents. Further tests
 * check POSIX file and directory modes under a zero umask, clocks and random bytes. They also
 * check CMemEnv's fake clock and seeded random bytes. For CFaultEnv they check its countdown
 * faults and the dropping of unsynced data.
 */
#include "core/foundation/Env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/foundation/testing/FaultEnv.h"

namespace {

std::span<const uint8_t> BytesOf(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string Read(CEnv& env, const std::string& sPath) {
  std::vector<uint8_t> data;
  if (env.ReadFileToBytes(sPath, &data) != kEnvOk) return "<missing>";
  return std::string(data.begin(), data.end());
}

// The file operations every environment must agree on, run on the real one and the in-memory one.
void ExerciseFiles(CEnv& env, const std::string& sDir) {
  ASSERT_EQ(env.CreateDir(sDir), kEnvOk);
  EXPECT_EQ(env.CreateDir(sDir), EEXIST);
  const std::string sFile = sDir + "/a.dat";
  std::unique_ptr<CEnvFile> file;
  // A missing file is not created by read or read-write opens; only eAppend creates it below.
  EXPECT_EQ(env.OpenFile(sFile, CEnv::enOpenMode::eRead, &file), ENOENT);
  EXPECT_EQ(env.OpenFile(sFile, CEnv::enOpenMode::eReadWrite, &file), ENOENT);

  ASSERT_EQ(env.OpenFile(sFile, CEnv::enOpenMode::eAppend, &file), kEnvOk);
  ASSERT_EQ(file->Append(BytesOf("hello")), kEnvOk);
  // The file holds "hello", and "EL" overwrites offsets 1 and 2. "!" at offset 7 leaves zeros at 5
  // and 6, so the size is 8. A read at 6 returns 2 bytes, a read past the end returns 0 with
  // success, and Truncate(4) leaves "hELl".
  ASSERT_EQ(file->WriteAt(1, BytesOf("EL")), kEnvOk);
  ASSERT_EQ(file->WriteAt(7, BytesOf("!")), kEnvOk);  // a gap reads as zeros
  ASSERT_EQ(file->Sync(), kEnvOk);
  uint64_t nSize = 0;
  ASSERT_EQ(file->Size(&nSize), kEnvOk);
  EXPECT_EQ(nSize, 8u);
  uint8_t buf[16];
  size_t nRead = 0;
  ASSERT_EQ(file->ReadAt(6, buf, &nRead), kEnvOk);
  EXPECT_EQ(nRead, 2u);
  ASSERT_EQ(file->ReadAt(100, buf, &nRead), kEnvOk);
  EXPECT_EQ(nRead, 0u);
  ASSERT_EQ(file->Truncate(4), kEnvOk);
  ASSERT_EQ(file->Close(), kEnvOk);
  EXPECT_EQ(file->Close(), EBADF);
  EXPECT_EQ(Read(env, sFile), "hELl");

  ASSERT_EQ(env.OpenFile(sFile, CEnv::enOpenMode::eAppend, &file), kEnvOk);  // keeps the content
  ASSERT_EQ(file->Append(BytesOf("o")), kEnvOk);
  ASSERT_EQ(file->Close(), kEnvOk);
  EXPECT_EQ(Read(env, sFile), "hELlo");

  ASSERT_EQ(env.OpenFile(sFile, CEnv::enOpenMode::eRead, &file), kEnvOk);
  // A file opened for reading refuses appends.
  EXPECT_NE(file->Append(BytesOf("x")), kEnvOk);
  file.reset();

  ASSERT_EQ(env.WriteBytesToFile(sDir + "/b.dat", BytesOf("new")), kEnvOk);
  ASSERT_EQ(env.RenameFile(sDir + "/b.dat", sFile), kEnvOk);  // replaces the target
  EXPECT_EQ(Read(env, sFile), "new");
  EXPECT_FALSE(env.FileExists(sDir + "/b.dat"));
  // The source is gone after the rename, so renaming it again fails with ENOENT.
  EXPECT_EQ(env.RenameFile(sDir + "/b.dat", sFile), ENOENT);
  ASSERT_EQ(env.GetFileSize(sFile, &nSize), kEnvOk);
  EXPECT_EQ(nSize, 3u);

  ASSERT_EQ(env.CreateDir(sDir + "/sub"), kEnvOk);
  std::vector<std::string> names;
  ASSERT_EQ(env.ListDir(sDir, &names), kEnvOk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "sub"}));
  EXPECT_EQ(env.RemoveDir(sDir), ENOTEMPTY);
  ASSERT_EQ(env.RemoveDir(sDir + "/sub"), kEnvOk);
  ASSERT_EQ(env.RemoveFile(sFile), kEnvOk);
  EXPECT_EQ(env.RemoveFile(sFile), ENOENT);
  ASSERT_EQ(env.RemoveDir(sDir), kEnvOk);
  EXPECT_EQ(env.ListDir(sDir, &names), ENOENT);
}

class CPosixEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place and creates the directory.
    char szTemplate[] = "/tmp/velunora-env-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_sRoot = szTemplate;
  }
  // rmdir removes only an empty directory, so each test removes what it created under the root.
  void TearDown() override { rmdir(m_sRoot.c_str()); }
  std::string m_sRoot;
};

TEST_F(CPosixEnvTest, FileOperations) { ExerciseFiles(*CEnv::Default(), m_sRoot + "/d"); }

TEST_F(CPosixEnvTest, CreatesPrivateFilesAndFolders) {
  CEnv* pEnv = CEnv::Default();
  mode_t previous = umask(0);  // modes must not depend on a permissive umask
  std::string sDir = m_sRoot + "/data";
  std::string sFile = sDir + "/trace.txt";
  EnvErrno nDir = pEnv->CreateDir(sDir);
  EnvErrno nFile = pEnv->WriteBytesToFile(sFile, BytesOf("x"));
  // Restored before any assertion, so a failed check cannot leave the process with umask 0.
  umask(previous);
  ASSERT_EQ(nDir, kEnvOk);
  ASSERT_EQ(nFile, kEnvOk);
  struct stat st;
  ASSERT_EQ(stat(sDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(sFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(pEnv->RemoveFile(sFile), kEnvOk);
  ASSERT_EQ(pEnv->RemoveDir(sDir), kEnvOk);
}

TEST_F(CPosixEnvTest, ClocksAndRandomBytes) {
  CEnv* pEnv = CEnv::Default();
  int64_t nStart = pEnv->MonotonicMicros();
  pEnv->SleepMillis(2);
  EXPECT_GE(pEnv->MonotonicMicros() - nStart, 2000);
  EXPECT_GT(pEnv->NowSeconds(), 1700000000);
  std::tm tm{};
  EXPECT_TRUE(pEnv->LocalTime(0, &tm));
  std::vector<uint8_t> a(32), b(32);
  ASSERT_EQ(pEnv->RandomBytes(a), kEnvOk);
  ASSERT_EQ(pEnv->RandomBytes(b), kEnvOk);
  // Two 32-byte draws must differ.
  EXPECT_NE(a, b);
}

TEST(CMemEnvTest, FileOperations) {
  CMemEnv env;
  ExerciseFiles(env, "/mem");
  // "/mem" was removed by ExerciseFiles and reports 0, while a directory made by CreateDir gets
  // 0700.
  EXPECT_EQ(env.DirMode("/mem"), 0u);
  ASSERT_EQ(env.CreateDir("/private"), kEnvOk);
  EXPECT_EQ(env.DirMode("/private"), 0700u);
}

TEST(CMemEnvTest, FakeClockMovesOnlyWhenTold) {
  CMemEnv env;
  EXPECT_EQ(env.NowSeconds(), CMemEnv::kStartSeconds);
  int64_t nMono = env.MonotonicMicros();
  // Sleeping advances both clocks: 1500 ms is 1500000 microseconds on the monotonic clock and one
  // whole second on the wall clock.
  env.SleepMillis(1500);
  EXPECT_EQ(env.MonotonicMicros() - nMono, 1500000);
  EXPECT_EQ(env.NowSeconds(), CMemEnv::kStartSeconds + 1);
  // 86400 is one day past the epoch, so the expected local time is day 2 at hour 0.
  env.SetNowSeconds(86400);
  std::tm tm{};
  ASSERT_TRUE(env.LocalTime(env.NowSeconds(), &tm));
  EXPECT_EQ(tm.tm_mday, 2);
  EXPECT_EQ(tm.tm_hour, 0);
}

TEST(CMemEnvTest, RandomBytesRepeatAfterReseeding) {
  CMemEnv env;
  std::vector<uint8_t> a(16), b(16), c(16);
  // The same seed repeats the sequence, while successive draws differ.
  env.SetRandomSeed(7);
  ASSERT_EQ(env.RandomBytes(a), kEnvOk);
  ASSERT_EQ(env.RandomBytes(b), kEnvOk);
  env.SetRandomSeed(7);
  ASSERT_EQ(env.RandomBytes(c), kEnvOk);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, c);
}

TEST(CFaultEnvTest, FailsTheNthWriteSyncAndRename) {
  CFaultEnv env;
  std::unique_ptr<CEnvFile> file;
  ASSERT_EQ(env.OpenFile("f", CEnv::enOpenMode::eCreate, &file), kEnvOk);
  // Only the second write fails with EIO. The content "13" shows the failed write added nothing.
  env.FailNthWrite(2);
  EXPECT_EQ(file->Append(BytesOf("1")), kEnvOk);
  EXPECT_EQ(file->Append(BytesOf("2")), EIO);
  EXPECT_EQ(file->Append(BytesOf("3")), kEnvOk);  // one-shot unless sticky
  EXPECT_EQ(env.sFileContent("f"), "13");

  env.FailNthSync(1);
  EXPECT_EQ(file->Sync(), EIO);
  EXPECT_EQ(file->Sync(), kEnvOk);

  // Sticky faults keep firing until the count is set to 0.
  env.SetFaultsSticky(true);
  env.FailNthRename(1);
  EXPECT_EQ(env.RenameFile("f", "g"), EIO);
  EXPECT_EQ(env.RenameFile("f", "g"), EIO);
  env.FailNthRename(0);
  EXPECT_EQ(env.RenameFile("f", "g"), kEnvOk);
}

TEST(CFaultEnvTest, CrashDropsWhatWasNotSynced) {
  CFaultEnv env;
  ASSERT_EQ(env.WriteBytesToFile("old", BytesOf("synced")), kEnvOk);
  std::unique_ptr<CEnvFile> file;
  ASSERT_EQ(env.OpenFile("old", CEnv::enOpenMode::eAppend, &file), kEnvOk);
  ASSERT_EQ(file->Append(BytesOf(" and more")), kEnvOk);
  ASSERT_EQ(env.OpenFile("fresh", CEnv::enOpenMode::eCreate, &file), kEnvOk);
  ASSERT_EQ(file->Append(BytesOf("never synced")), kEnvOk);
  // Data written with WriteBytesToFile survives, an append without Sync is lost, and the freshly
  // created file remains but empty.
  env.DropUnsyncedData();
  EXPECT_EQ(env.sFileContent("old"), "synced");
  EXPECT_EQ(env.sFileContent("fresh"), "");
}

}  // namespace
