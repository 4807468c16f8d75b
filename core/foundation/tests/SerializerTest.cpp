/*
 * Tests CSerializer, which reads and writes files or memory images through a CEnv file system. It
 * offers buffered writes, little-endian typed values, a container format made of a header and
 * length-prefixed chunks with a type check, and saving through a .TMP file with an optional .bak
 * of the previous version. Most tests run on the in-memory CMemEnv. CFaultEnv makes chosen writes,
 * syncs or renames fail and can drop unsynced data to model a crash, and a few tests use the real
 * file system under /tmp. SaveContainer and LoadContainer wrap the open, write or read, and close
 * sequence that containers need.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/foundation/ContainerFormat.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/FaultEnv.h"

namespace {

// Every container test uses this one path. The temporary and backup files are checked under it
// with the ".TMP" and ".bak" suffixes.
const std::string kContainerPath = "/data/MainDB.dat";

// Blobs returned by ReadBlobEncrypted are released with free through this deleter.
struct ContainerBytesDeleter {
  void operator()(uint8_t* p) const { free(p); }
};
using OwnedContainerBytes = std::unique_ptr<uint8_t, ContainerBytesDeleter>;

std::string ContainerText(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// Fills the buffer with i * 31 + nSeed, truncated to a byte. For example, seed 1 gives 1, 32, 63,
// 94. Different seeds give different contents, so a mixed-up buffer shows up in a comparison.
std::vector<uint8_t> Pattern(size_t n, uint8_t nSeed) {
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 31 + nSeed);
  return data;
}

// Writes a container of the given type and content at kContainerPath.
bool SaveContainer(CEnv& env, CSerializer::ContainerTyp typ, const std::vector<uint8_t>& content,
                   bool bBackup = false) {
  // The constructor shown takes no backup flag, so a local subclass sets the m_bBackup member
  // after constructing the base.
  struct CBackupSerializer : CSerializer {
    CBackupSerializer(CEnv* pEnv, bool bBackup) : CSerializer(kContainerPath.c_str(), true, pEnv) { m_bBackup = bBackup; }
  } writer(&env, bBackup);
  // The && chain stops at the first failing step and returns false, so Close is skipped after a
  // failed open or write.
  return writer.OpenWriteEncrypted(typ) && writer.Write(content.data(), static_cast<uint32_t>(content.size())) &&
         writer.Close(false);
}

// Returns an empty vector when opening or reading fails, so callers cannot tell that apart from
// empty content. Pass pnCode to see nLastError.
std::vector<uint8_t> LoadContainer(CEnv& env, CSerializer::ContainerTyp typ, uint32_t* pnCode = nullptr) {
  CSerializer reader(kContainerPath.c_str(), false, &env);
  std::vector<uint8_t> content;
  if (reader.OpenReadEncrypted(typ, nullptr, 5)) {
    // After a container has been opened, FileSize is taken as the content length. The tests
    // compare it against the bytes written, not the file length.
    content.resize(reader.FileSize());
    if (!reader.Read(content.data(), content.size())) content.clear();
  }
  if (pnCode) *pnCode = reader.nLastError();
  return content;
}

}  // namespace

TEST(CSerializerTest, PlainContainerBytes) {
  CMemEnv env;
  ASSERT_TRUE(SaveContainer(env, CSerializer::eDocumentContainer, {'a', 'b', 'c'}));
  // The length argument is required because the literal holds NUL bytes, which would otherwise end
  // the string early. Of the 19 bytes, the last 3 are the content.
  const std::string expected(
      "\x00VeLu\xFF\x02\x00\x00\x00\x9C\xFF\x03\x00\x00\x00"
      "abc",
      19);
  EXPECT_EQ(env.sFileContent(kContainerPath), expected);
  EXPECT_FALSE(env.FileExists(kContainerPath + ".TMP"));

  // WriteBlobEncrypted writes the same file in one call as the open, write and close sequence
  // above.
  CSerializer blob(kContainerPath.c_str(), false, &env);
  ASSERT_TRUE(blob.WriteBlobEncrypted("abc", 3, CSerializer::eDocumentContainer));
  ASSERT_TRUE(blob.Close(true));
  EXPECT_EQ(env.sFileContent(kContainerPath), expected);

  CSerializer reader(kContainerPath.c_str(), false, &env);
  ASSERT_TRUE(reader.OpenRead());
  uint8_t* pContent = nullptr;
  uint32_t nLen = 0;
  ASSERT_TRUE(reader.ReadBlobEncrypted(&pContent, &nLen, CSerializer::eDocumentContainer));
  OwnedContainerBytes owned(pContent);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pContent), nLen), "abc");
}

TEST(CSerializerTest, ContentBeyondOneBufferReadsBackWhole) {
  CMemEnv env;
  // Buffered part, a write too large for the rest of the buffer, then a tail.
  std::vector<uint8_t> head = Pattern(1000, 1);
  // One byte past kBlockSize, so this write cannot fit into the rest of the buffer after the 1000
  // buffered bytes.
  std::vector<uint8_t> big = Pattern(ContainerFormat::kBlockSize + 5, 2);
  std::vector<uint8_t> tail = Pattern(77, 3);
  {
    CSerializer writer(kContainerPath.c_str(), false, &env);
    ASSERT_TRUE(writer.OpenWriteEncrypted(CSerializer::eFulltextDB));
    ASSERT_TRUE(writer.Write(head.data(), static_cast<uint32_t>(head.size())));
    ASSERT_TRUE(writer.Write(big.data(), static_cast<uint32_t>(big.size())));
    ASSERT_TRUE(writer.Write(tail.data(), static_cast<uint32_t>(tail.size())));
    ASSERT_TRUE(writer.Close(false));
  }
  std::vector<uint8_t> expected = head;
  expected.insert(expected.end(), big.begin(), big.end());
  expected.insert(expected.end(), tail.begin(), tail.end());
  std::vector<uint8_t> file;
  ASSERT_EQ(env.ReadFileToBytes(kContainerPath, &file), kEnvOk);
  // Each of the three writes ends up in its own chunk. With 1000 + (kBlockSize + 5) + 77 content
  // bytes, the file is kHeaderSize + 3 chunk headers + kBlockSize + 1082.
  EXPECT_EQ(file.size(), ContainerFormat::kHeaderSize + 3 * ContainerFormat::kPlainChunkHeaderSize + expected.size());
  EXPECT_TRUE(LoadContainer(env, CSerializer::eFulltextDB) == expected);

  CSerializer blobReader(kContainerPath.c_str(), false, &env);
  ASSERT_TRUE(blobReader.OpenRead());
  uint8_t* pContent = nullptr;
  uint32_t nLen = 0;
  ASSERT_TRUE(blobReader.ReadBlobEncrypted(&pContent, &nLen, CSerializer::eFulltextDB));
  OwnedContainerBytes owned(pContent);
  ASSERT_EQ(nLen, expected.size());
  EXPECT_EQ(memcmp(pContent, expected.data(), nLen), 0);
}

// A type mismatch fails with code 7. The message names the requested type number first and the
// found one second.
TEST(CSerializerTest, WrongTypeNamesBothTypes) {
  CMemEnv env;
  ASSERT_TRUE(SaveContainer(env, CSerializer::eStampImage, {1, 2, 3}));
  CSerializer reader(kContainerPath.c_str(), false, &env);
  EXPECT_FALSE(reader.OpenReadEncrypted(CSerializer::eDocumentContainer, nullptr, 5));
  EXPECT_EQ(reader.nLastError(), 7u);
  EXPECT_STREQ(reader.sLastError(), "2 erwartet, 3 vorhanden");
}

TEST(CSerializerTest, DamagedContainersFailCleanly) {
  CMemEnv env;
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, Pattern(40, 9)));
  std::string good = env.sFileContent(kContainerPath);
  struct Damage {
    const char* pWhat;
    size_t nOffset;  // byte to change, or the length to cut to
    bool bCut;
  };
  // Each entry either XORs the byte at nOffset with 0x40 or cuts the file to nOffset bytes. One
  // case hits each part of the header and of the single chunk.
  const Damage damages[] = {
      {"magic", 1, false},          {"type", 6, false},         {"chunk format", 10, false},
      {"chunk length", 15, false},  {"cut in header", 8, true}, {"cut in chunk length", 13, true},
      {"cut in content", 30, true},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.pWhat);
    std::string bad = good;
    if (d.bCut)
      bad.resize(d.nOffset);
    else
      bad[d.nOffset] = static_cast<char>(bad[d.nOffset] ^ 0x40);
    // With a null path, the bytes passed to OpenReadEncrypted are read instead of a file.
    CSerializer reader(nullptr, false, &env);
    EXPECT_FALSE(reader.OpenReadEncrypted(CSerializer::eMainDB, nullptr, 5,
                                          reinterpret_cast<const uint8_t*>(bad.data()),
                                          static_cast<uint32_t>(bad.size())));
    EXPECT_NE(reader.nLastError(), 0u);
  }
}

TEST(CSerializerTest, HugeLengthsAreBoundedByTheBytesLeft) {
  CMemEnv env;
  // The first four bytes are a little-endian length of 0x7FFFFFFF, but only one byte follows.
  // ReadSizedBuffer must reject the length before allocating anything.
  const uint8_t sized[] = {0xFF, 0xFF, 0xFF, 0x7F, 'x'};
  CSerializer reader(nullptr, false, &env);
  ASSERT_TRUE(reader.OpenRead(sized, sizeof(sized)));
  uint8_t* pOut = nullptr;
  uint32_t nLen = 0;
  EXPECT_FALSE(reader.ReadSizedBuffer(&pOut, &nLen));
  EXPECT_EQ(reader.nLastError(), 7u);
  EXPECT_EQ(pOut, nullptr);
}

// The image is 4 bytes. After reading 3, a read of 2 would run 1 byte past the end, so it fails
// with code 1 and names that overrun.
TEST(CSerializerTest, MemoryImageBounds) {
  CMemEnv env;
  const uint8_t image[4] = {1, 2, 3, 4};
  CSerializer reader(nullptr, false, &env);
  ASSERT_TRUE(reader.OpenRead(image, 4));
  uint8_t out[5] = {};
  ASSERT_TRUE(reader.Read(out, 3));
  EXPECT_FALSE(reader.Read(out, 2));
  EXPECT_EQ(reader.nLastError(), 1u);
  EXPECT_NE(strstr(reader.sLastError(), "1 Bytes behind end"), nullptr);
  ASSERT_TRUE(reader.Read(out, 1));  // the position did not move
  EXPECT_EQ(out[0], 4);
  // Seek(4) fails even though 4 is the image size. Offsets 0 to 3 succeed.
  EXPECT_FALSE(reader.Seek(4));
  EXPECT_TRUE(reader.Seek(3));
  EXPECT_TRUE(reader.Write(nullptr, 0));
}

// An empty write still creates an empty file on Close. A Seek back within the unflushed buffer
// overwrites bytes in place, as "01ab456789" shows.
TEST(CSerializerTest, BufferedWriter) {
  CMemEnv env;
  {
    CSerializer writer(kContainerPath.c_str(), false, &env);
    ASSERT_TRUE(writer.OpenWrite(64));
    ASSERT_TRUE(writer.Close(false));
  }
  EXPECT_TRUE(env.FileExists(kContainerPath));
  EXPECT_EQ(env.sFileContent(kContainerPath), "");
  {
    CSerializer writer(kContainerPath.c_str(), false, &env);
    ASSERT_TRUE(writer.OpenWrite(64));
    ASSERT_TRUE(writer.Write("0123456789", 10));
    ASSERT_TRUE(writer.Seek(2));
    ASSERT_TRUE(writer.Write("ab", 2));
    ASSERT_TRUE(writer.Close(false));
  }
  EXPECT_EQ(env.sFileContent(kContainerPath), "01ab456789");
  {
    CSerializer writer(kContainerPath.c_str(), false, &env);
    ASSERT_TRUE(writer.OpenWrite(64));
    ASSERT_TRUE(writer.Write("0123456789", 10));
    ASSERT_TRUE(writer.Seek(2));
    // After Flush, the next write lands after the ten bytes already written, not at the earlier
    // Seek offset 2, which gives "0123456789X".
    ASSERT_TRUE(writer.Flush());
    ASSERT_TRUE(writer.Write("X", 1));
    ASSERT_TRUE(writer.Close(false));
  }
  EXPECT_EQ(env.sFileContent(kContainerPath), "0123456789X");
  {
    // With a null path, the written bytes stay in memory and pData exposes them.
    CSerializer writer(nullptr, false, &env);
    ASSERT_TRUE(writer.OpenWrite(8));
    ASSERT_TRUE(writer.Write(uint32_t{0x01020304}));
    ASSERT_NE(writer.pData(), nullptr);
    EXPECT_EQ(memcmp(writer.pData(), "\x04\x03\x02\x01", 5), 0);
    // With a path and a 4-byte buffer, writing 6 bytes leaves pData null and sets code 3.
    CSerializer spilled(kContainerPath.c_str(), false, &env);
    ASSERT_TRUE(spilled.OpenWrite(4));
    ASSERT_TRUE(spilled.Write("abcdef", 6));
    EXPECT_EQ(spilled.pData(), nullptr);
    EXPECT_EQ(spilled.nLastError(), 3u);
  }
}

// Numbers are written little-endian, with -100 as 9C FF. std::string gets a 4-byte length prefix,
// while WriteFormatedString and WriteString add raw bytes only: 4 + 2 + 2 + 4 + 3 + 5 + 1 = 21.
TEST(CSerializerTest, TypedValuesRoundTrip) {
  CMemEnv env;
  CSerializer writer(nullptr, false, &env);
  ASSERT_TRUE(writer.OpenWrite(64));
  ASSERT_TRUE(writer.Write(uint32_t{0xA1B2C3D4}));
  ASSERT_TRUE(writer.Write(uint16_t{0xBEEF}));
  ASSERT_TRUE(writer.Write(int16_t{-100}));
  ASSERT_TRUE(writer.Write(std::string("xyz")));
  ASSERT_TRUE(writer.WriteFormatedString("%d-%.1f", 7, 2.5));
  ASSERT_TRUE(writer.WriteString("!"));
  CSerializer reader(nullptr, false, &env);
  // MoveToMemory hands the writer's bytes to the reader and leaves the writer without data.
  ASSERT_TRUE(writer.MoveToMemory(reader));
  EXPECT_EQ(writer.pData(), nullptr);
  const uint8_t* pBytes = reader.pData();
  ASSERT_NE(pBytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pBytes), 21),
            std::string("\xD4\xC3\xB2\xA1\xEF\xBE\x9C\xFF\x03\x00\x00\x00xyz7-2.5!", 21));
}

// Each backed-up save first moves the previous version to .bak. After the third save the main file
// holds "3", and the last byte of the .bak container is the content "2".
TEST(CSerializerTest, SafeSaveKeepsPreviousVersionAsBackup) {
  CMemEnv env;
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'1'}, true));
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'2'}, true));
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'3'}, true));
  EXPECT_EQ(ContainerText(LoadContainer(env, CSerializer::eMainDB)), "3");
  std::string bak = env.sFileContent(kContainerPath + ".bak");
  EXPECT_EQ(bak.back(), '2');
  EXPECT_FALSE(env.FileExists(kContainerPath + ".TMP"));
}

// A crash (power loss) or a failure at each step of a save leaves the old or the new content.
TEST(CSerializerTest, CrashAtEachStepOfSaveLeavesOldOrNew) {
  // Steps 1 and 2 fail the first or second write, step 3 the first sync and step 4 the first
  // rename. Steps 5 and 6 inject nothing and must save.
  for (int nStep = 1; nStep <= 6; ++nStep) {
    SCOPED_TRACE(nStep);
    CFaultEnv env;
    ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'o', 'l', 'd'}, true));
    // Dropping unsynced data models power loss. The old content must already have been synced to
    // survive it.
    env.DropUnsyncedData();  // the committed state as it is on disk
    if (nStep <= 2)
      env.FailNthWrite(nStep);
    else if (nStep == 3)
      env.FailNthSync(1);
    else if (nStep == 4)
      env.FailNthRename(1);
    bool bSaved = SaveContainer(env, CSerializer::eMainDB, Pattern(100, 5), true);
    env.DropUnsyncedData();
    std::vector<uint8_t> content = LoadContainer(env, CSerializer::eMainDB);
    // The save's return value decides which version is acceptable: the new pattern after success,
    // "old" after failure.
    if (bSaved)
      EXPECT_TRUE(content == Pattern(100, 5));
    else
      EXPECT_EQ(ContainerText(content), "old");
  }
}

TEST(CSerializerTest, ReaderRecoversFromLeftovers) {
  CMemEnv env;
  // Only a complete temporary file: the save crashed before its rename.
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'n', 'e', 'w'}));
  // The rename leaves only a complete .TMP file, which the reader must accept as the current
  // version.
  ASSERT_EQ(env.RenameFile(kContainerPath, kContainerPath + ".TMP"), kEnvOk);
  EXPECT_EQ(ContainerText(LoadContainer(env, CSerializer::eMainDB)), "new");
  // A cut temporary file is no version; the backup is.
  std::string cut = env.sFileContent(kContainerPath + ".TMP");
  cut.pop_back();
  // A .TMP cut by one byte is not a valid container. With a .bak present, the reader falls back to
  // the backup.
  ASSERT_EQ(env.WriteBytesToFile(kContainerPath + ".TMP", {reinterpret_cast<const uint8_t*>(cut.data()), cut.size()}), kEnvOk);
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'b', 'a', 'k'}));
  ASSERT_EQ(env.RenameFile(kContainerPath, kContainerPath + ".bak"), kEnvOk);
  ASSERT_EQ(env.WriteBytesToFile(kContainerPath + ".TMP", {reinterpret_cast<const uint8_t*>(cut.data()), cut.size()}), kEnvOk);
  EXPECT_EQ(ContainerText(LoadContainer(env, CSerializer::eMainDB)), "bak");
}

TEST(CSerializerTest, AbortAndUnfinishedWritesLeaveTheFile) {
  CMemEnv env;
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'o', 'k'}));
  {
    CSerializer writer(kContainerPath.c_str(), true, &env);
    ASSERT_TRUE(writer.OpenWrite(0));
    ASSERT_TRUE(writer.Write("partial", 7));
    // The test expects Abort to return false, yet the earlier file and no .TMP must remain.
    EXPECT_FALSE(writer.Abort());
  }
  {
    CSerializer writer(kContainerPath.c_str(), true, &env);
    ASSERT_TRUE(writer.OpenWrite(0));
    ASSERT_TRUE(writer.Write("partial", 7));
  }  // destroyed without Close
  EXPECT_FALSE(env.FileExists(kContainerPath + ".TMP"));
  EXPECT_EQ(ContainerText(LoadContainer(env, CSerializer::eMainDB)), "ok");
}

TEST(CSerializerTest, IsEncryptedOnPlainAndKeyedDatabase) {
  CMemEnv env;
  ASSERT_TRUE(SaveContainer(env, CSerializer::eMainDB, {'x'}));
  CSerializer probe(kContainerPath.c_str(), false, &env);
  bool bEncrypted = true;
  // With nullptr and 0, IsEncrypted reads the file at the path. The container written here is
  // plain.
  ASSERT_TRUE(probe.IsEncrypted(CSerializer::eMainDB, nullptr, 0, bEncrypted));
  EXPECT_FALSE(bEncrypted);
  // A key block starts with u32 1.
  const uint8_t keyed[] = {0x00, 'V', 'e', 'L', 'u', 0xFF, 0, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_TRUE(probe.IsEncrypted(CSerializer::eMainDB, keyed, sizeof(keyed), bEncrypted));
  EXPECT_TRUE(bEncrypted);
}

TEST(CSerializerTest, CopyFileThroughTemporary) {
  CMemEnv env;
  ASSERT_EQ(env.WriteBytesToFile("/a", Pattern(10000, 4)), kEnvOk);
  CSerializer copier(nullptr, false, &env);
  // The copy goes through /b.TMP, which must be gone once the copy succeeds. A missing source
  // fails with code 1.
  ASSERT_TRUE(copier.CopyFile("/a", "/b", true));
  EXPECT_EQ(env.sFileContent("/b"), env.sFileContent("/a"));
  EXPECT_FALSE(env.FileExists("/b.TMP"));
  EXPECT_FALSE(copier.CopyFile("/missing", "/c", true));
  EXPECT_EQ(copier.nLastError(), 1u);
}

TEST(CSerializerTest, AppendToAndAppendFile) {
  CMemEnv env;
  std::vector<uint8_t> data = Pattern(70000, 6);
  ASSERT_EQ(env.WriteBytesToFile("/src", data), kEnvOk);
  CSerializer source("/src", false, &env);
  ASSERT_TRUE(source.OpenRead());
  CSerializer target("/dst", false, &env);
  ASSERT_TRUE(target.OpenWrite(0));
  // AppendTo copies the whole 70000-byte source into the target.
  ASSERT_TRUE(source.AppendTo(target, 0));
  ASSERT_TRUE(target.AppendFile("/src"));
  ASSERT_TRUE(target.Close(false));
  std::string written = env.sFileContent("/dst");
  // AppendFile adds 4 bytes before the file content, so the second copy starts at data.size() + 4.
  ASSERT_EQ(written.size(), 2 * data.size() + 4);
  EXPECT_EQ(written.substr(0, data.size()), ContainerText(data));
  EXPECT_EQ(written.substr(data.size() + 4), ContainerText(data));
  ASSERT_EQ(env.WriteBytesToFile("/tiny", Pattern(10, 1)), kEnvOk);
  // A further AppendFile after the target was closed returns false.
  EXPECT_FALSE(target.AppendFile("/tiny"));
}

namespace {

// A file system whose rename does not replace an existing file.
class CNoReplaceEnv : public CMemEnv {
 public:
  // Returns EEXIST whenever the target exists, like a rename that never overwrites.
  EnvErrno RenameFile(const std::string& sFrom, const std::string& sTo) override {
    if (FileExists(sTo)) return EEXIST;
    return CMemEnv::RenameFile(sFrom, sTo);
  }
};

// Writes a bare string, with no container, and passes the replace flag on to Close.
bool SaveText(CEnv& env, const char* szText, bool bReplaceOnExists) {
  CSerializer writer(kContainerPath.c_str(), true, &env);
  return writer.OpenWrite(0) && writer.WriteString(szText) && writer.Close(bReplaceOnExists);
}

}  // namespace

TEST(CSerializerTest, RenameFallbackWhereRenameDoesNotReplace) {
  CNoReplaceEnv env;
  ASSERT_TRUE(SaveText(env, "old", true));
  CSerializer writer(kContainerPath.c_str(), true, &env);
  ASSERT_TRUE(writer.OpenWrite(0));
  ASSERT_TRUE(writer.WriteString("new"));
  // With replacing off, the blocked rename makes Close fail with code 1. The old file stays and
  // the .TMP is removed.
  EXPECT_FALSE(writer.Close(false));
  EXPECT_EQ(writer.nLastError(), 1u);
  EXPECT_EQ(env.sFileContent(kContainerPath), "old");
  EXPECT_FALSE(env.FileExists(kContainerPath + ".TMP"));

  ASSERT_TRUE(writer.OpenWrite(0));
  ASSERT_TRUE(writer.WriteString("newer"));
  // With replacing on, Close succeeds despite the blocked rename, and the new content is in place.
  // nLastError still reports 22.
  EXPECT_TRUE(writer.Close(true));
  EXPECT_EQ(writer.nLastError(), 22u);
  EXPECT_EQ(env.sFileContent(kContainerPath), "newer");
  EXPECT_FALSE(env.FileExists(kContainerPath + ".TMP"));
}

TEST(CSerializerTest, FailedCommitLeavesNoTemporaryFile) {
  for (int nKind = 0; nKind < 2; ++nKind) {
    SCOPED_TRACE(nKind == 0 ? "sync" : "rename");
    CFaultEnv env;
    ASSERT_TRUE(SaveText(env, "old", false));
    if (nKind == 0)
      env.FailNthSync(1);
    else
      env.FailNthRename(1);
    // A failed sync or rename during Close must keep "old" and must not leave the .TMP behind.
    EXPECT_FALSE(SaveText(env, "new", true));
    EXPECT_EQ(env.sFileContent(kContainerPath), "old");
    EXPECT_FALSE(env.FileExists(kContainerPath + ".TMP"));
  }
  // A folder holds the target name, so the rename fails on the real file system.
  char szDir[] = "/tmp/velunora-serializer-XXXXXX";
  // mkdtemp fills in the XXXXXX part of szDir in place and creates that directory.
  ASSERT_NE(mkdtemp(szDir), nullptr);
  const std::string sPath = std::string(szDir) + "/scan.pdf";
  // A directory occupying the target name makes the final rename fail on the real file system.
  ASSERT_EQ(mkdir(sPath.c_str(), 0700), 0);
  CSerializer writer(sPath.c_str(), true, CEnv::Default());
  ASSERT_TRUE(writer.OpenWrite(64));
  ASSERT_TRUE(writer.WriteString("%PDF"));
  EXPECT_FALSE(writer.Close(true));
  EXPECT_FALSE(CEnv::Default()->FileExists(sPath + ".TMP"));
  rmdir(sPath.c_str());
  rmdir(szDir);
}

// OpenReadCheckExists reports a missing file through bMissing and leaves the error code at 0.
// OpenRead sets code 1 for the same case.
TEST(CSerializerTest, OpeningMissingFiles) {
  CMemEnv env;
  CSerializer reader(kContainerPath.c_str(), false, &env);
  bool bMissing = false;
  EXPECT_FALSE(reader.OpenReadCheckExists(&bMissing));
  EXPECT_TRUE(bMissing);
  EXPECT_EQ(reader.nLastError(), 0u);
  EXPECT_FALSE(reader.OpenRead());
  EXPECT_EQ(reader.nLastError(), 1u);

  int64_t nStart = env.MonotonicMicros();
  EXPECT_FALSE(reader.OpenReadRetry(20));
  // For 20 retries the env's monotonic clock must advance by exactly 21 × 100000 = 2100000
  // microseconds. The message reports the retry count.
  EXPECT_EQ(env.MonotonicMicros() - nStart, 21 * 100000);
  EXPECT_NE(strstr(reader.sLastError(), "Retries:20"), nullptr);
}

TEST(CSerializerTest, EmptyChunksDoNotBreakJoining) {
  CMemEnv env;
  // Lengths are passed explicitly because these literals hold NUL bytes.
  const std::string header("\x00VeLu\xFF\x01\x00\x00\x00", 10);
  const std::string empty("\x9C\xFF\x00\x00\x00\x00", 6);
  const std::string ab(
      "\x9C\xFF\x02\x00\x00\x00"
      "ab",
      8);
  struct Case {
    std::string chunks;
    std::string content;
  };
  // Zero-length chunks at the start, middle or end must add nothing when the chunks are joined
  // into one content.
  const Case cases[] = {{empty + empty, ""}, {empty + ab + empty, "ab"}, {ab + empty + ab, "abab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    std::string file = header + c.chunks;
    CSerializer reader(nullptr, false, &env);
    ASSERT_TRUE(reader.OpenReadEncrypted(CSerializer::eFulltextDB, nullptr, 5,
                                         reinterpret_cast<const uint8_t*>(file.data()),
                                         static_cast<uint32_t>(file.size())));
    std::string content(reader.FileSize(), '\0');
    ASSERT_TRUE(reader.Read(content.data(), content.size()));
    EXPECT_EQ(content, c.content);
  }
}

TEST(CSerializerTest, SafeSaveOnTheRealFileSystem) {
  char szDir[] = "/tmp/velunora-serializer-XXXXXX";
  ASSERT_NE(mkdtemp(szDir), nullptr);
  CEnv* pEnv = CEnv::Default();
  const std::string sPath = std::string(szDir) + "/FulltextDB.dat";
  for (const char* szContent : {"first", "second"}) {
    struct CBackedUp : CSerializer {
      // Sets the backup flag so that the second save keeps the first one as .bak.
      CBackedUp(const std::string& sFile, CEnv* pEnv) : CSerializer(sFile.c_str(), true, pEnv) { m_bBackup = 1; }
    } writer(sPath, pEnv);
    ASSERT_TRUE(writer.OpenWriteEncrypted(CSerializer::eFulltextDB));
    ASSERT_TRUE(writer.WriteString(szContent));
    ASSERT_TRUE(writer.Close(false)) << writer.sLastError();
  }
  CSerializer reader(sPath.c_str(), false, pEnv);
  ASSERT_TRUE(reader.OpenReadEncrypted(CSerializer::eFulltextDB, nullptr, 5));
  std::string content(reader.FileSize(), '\0');
  ASSERT_TRUE(reader.Read(content.data(), content.size()));
  EXPECT_EQ(content, "second");
  ASSERT_TRUE(reader.Close(false));
  EXPECT_FALSE(pEnv->FileExists(sPath + ".TMP"));
  std::vector<uint8_t> backup;
  ASSERT_EQ(pEnv->ReadFileToBytes(sPath + ".bak", &backup), kEnvOk);
  // The .bak is a full container. substr(16) skips what precedes the content in a single-chunk
  // container, as in PlainContainerBytes, where 19 bytes carry 3 of content.
  EXPECT_EQ(ContainerText(backup).substr(16), "first");
  // Removal results are discarded. Cleanup runs only when every assertion above passed.
  for (const std::string& sFile : {sPath, sPath + ".bak"}) (void)pEnv->RemoveFile(sFile);
  (void)pEnv->RemoveDir(szDir);
}
