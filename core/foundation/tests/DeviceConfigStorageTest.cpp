/*
 * Exercises CDeviceConfigStorage on files it writes and on files built byte by byte here. The
 * layout is a 0xFE 0x00 marker, a 16-bit little-endian version, the raw DeviceConfig record, and a
 * 16-bit template count. Each template follows as a 32-byte record and its NUL-terminated name,
 * then come length-prefixed strings. The fixture runs on a fault-injecting in-memory environment.
 * Its main-database probe records the folder asked about and answers from two flags. The tests
 * cover the exact current layout, migration from each older version, the oldest layouts, range
 * checks, damaged files, failed renames and a signature with an inner NUL.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/testing/FaultEnv.h"

namespace {

const std::string kConfigFolder = "/data";
const std::string kFile = kConfigFolder + "/ConfigData.DAT";

// Built byte by byte, so the order is little-endian on any host.
std::string Le16(uint16_t n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }
std::string Le32(uint32_t n) { return Le16(static_cast<uint16_t>(n)) + Le16(static_cast<uint16_t>(n >> 16)); }
std::string Sized(const std::string& s) { return Le32(static_cast<uint32_t>(s.size())) + s; }

std::string RecordBytes(const DeviceConfig& config) {
  return std::string(reinterpret_cast<const char*>(&config), sizeof(config));
}

// A record whose every byte differs from the defaults, so migrations show which bytes they set.
DeviceConfig MarkedRecord() {
  // Filling with 0xAB makes each byte the migration sets stand out. Width and height are kept in
  // range so that Read accepts the record.
  DeviceConfig config;
  memset(static_cast<void*>(&config), 0xAB, sizeof(config));
  config.StampWidth = 400;
  config.StampHeight = 500;
  return config;
}

std::string TemplateRecord(char chFill, uint16_t nNameLen) {
  // 24 capture bytes, the name length including its terminator, and six zero bytes: 32 bytes per
  // template.
  return std::string(24, chFill) + Le16(nNameLen) + std::string(6, '\0');
}

// File of a version with the given record bytes, one template "T1", signature and names.
std::string VersionedFile(uint16_t nVersion, const DeviceConfig& config) {
  // Record bytes stored for versions 10002 to 10008; any other version stores 64. For example,
  // 10004 takes index 2 and stores 56 bytes. The signature keeps its terminator, 4 bytes in all.
  // The device name appears from 10006 and the title and public format from 10008.
  static const uint32_t kStored[] = {44, 44, 56, 60, 60, 64, 64};
  uint32_t nStored = nVersion >= 10002 && nVersion <= 10008 ? kStored[nVersion - 10002] : 64;
  std::string file = "\xFE";
  file += '\0';
  file += Le16(nVersion) + RecordBytes(config).substr(0, nStored);
  file += Le16(1) + TemplateRecord('t', 3) + std::string("T1", 3);
  file += Sized(std::string("Sig", 4));
  if (nVersion > 10005) file += Sized("Device");
  if (nVersion > 10007) file += Sized("Title") + Sized("Public");
  return file;
}

class CDeviceConfigStorageTest : public ::testing::Test {
 protected:
  // The probe replaces any real main-database lookup, so each test sets m_bDBPresent and
  // m_bDBEncrypted to choose the answer.
  CDeviceConfigStorageTest() : storage(&env) {
    storage.SetMainDBProbe([this](const std::string& sBase, bool* pbEncrypted) {
      m_sProbedBase = sBase;
      *pbEncrypted = m_bDBEncrypted;
      return m_bDBPresent;
    });
  }
  void PutFile(const std::string& bytes) {
    ASSERT_EQ(env.WriteBytesToFile(kFile, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}), kEnvOk);
  }

  CFaultEnv env;
  CDeviceConfigStorage storage;
  bool m_bDBPresent = false;
  bool m_bDBEncrypted = false;
  std::string m_sProbedBase;
};

}  // namespace

TEST_F(CDeviceConfigStorageTest, WritesTheFileByteForByte) {
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), true, 5));
  CaptureTemplate capture{};
  memset(capture.Data, 'c', sizeof(capture.Data));
  ASSERT_EQ(storage.InsertCaptureTemplate(capture, "Scan"), 1);
  storage.SetDeviceName("Phone");
  ASSERT_TRUE(storage.WriteBezFormat("yyyy"));
  ASSERT_TRUE(storage.WriteShareSignature("Hi"));

  DeviceConfig expected;
  expected.AppDataSD = 1;
  expected.AppVersion = 10600;
  std::string file = "\xFE";
  file += '\0';
  // Marker, version 10008, record, one template whose name has its terminator, and the signature
  // with its terminator. Then come the device name, the date format and an empty last string, each
  // stored without a terminator.
  file += Le16(10008) + RecordBytes(expected) + Le16(1) + TemplateRecord('c', 5) + std::string("Scan", 5) +
          Sized(std::string("Hi", 3)) + Sized("Phone") + Sized("yyyy") + Sized("");
  EXPECT_EQ(env.sFileContent(kFile), file);
  // No temporary file may remain once the save is done.
  EXPECT_FALSE(env.FileExists(kFile + ".TMP"));

  CDeviceConfigStorage reader(&env);
  ASSERT_TRUE(reader.Read(kConfigFolder.c_str()));
  expected.MaxResultSet = 1000;  // raised on every read of a current file
  EXPECT_EQ(RecordBytes(reader.m_Configdata), RecordBytes(expected));
  CaptureTemplate read{};
  EXPECT_STREQ(reader.GetCaptureTemplate(1, &read), "Scan");
  EXPECT_EQ(memcmp(read.Data, capture.Data, sizeof(read.Data)), 0);
  EXPECT_STREQ(reader.sDeviceName(), "Phone");
  // The returned strings are the caller's and are released with free.
  char* pSignature = reader.ReadShareSignature();
  EXPECT_STREQ(pSignature, "Hi");
  free(pSignature);
  char* pFormat = reader.ReadBezFormat();
  EXPECT_STREQ(pFormat, "yyyy");
  free(pFormat);
}

TEST_F(CDeviceConfigStorageTest, MigratesEveryOlderVersion) {
  const DeviceConfig marked = MarkedRecord();
  for (uint16_t nVersion = 10002; nVersion <= 10008; ++nVersion) {
    SCOPED_TRACE(nVersion);
    PutFile(VersionedFile(nVersion, marked));
    CDeviceConfigStorage reader(&env);
    ASSERT_TRUE(reader.Read(kConfigFolder.c_str())) << reader.sLastError();
    const DeviceConfig& c = reader.m_Configdata;
    const DeviceConfig defaults;
    EXPECT_EQ(c.StampWidth, 400);
    // 10002 sets 500, 10003 to 10006 keep the stored 0xABAB, and 10007 and later end up at 1000.
    EXPECT_EQ(c.MaxResultSet, nVersion == 10002 ? 500 : nVersion <= 10006 ? 0xABAB : 1000);
    EXPECT_EQ(c.LockMode, nVersion == 10002 ? 0 : 0xAB);
    // Fields past the stored bytes, or added by a version, must come out as zero or as defaults up
    // to the version shown. From that version on, they keep the marked bytes.
    EXPECT_EQ(c.PublicPageFormat, nVersion <= 10003 ? 0u : 0xABABABABu);
    EXPECT_EQ(c.Reserved56, nVersion <= 10004 ? defaults.Reserved56 : 0xABABABABu);
    EXPECT_EQ(c.OCRColorMode, nVersion <= 10006 ? 0u : 0xABABABABu);
    EXPECT_STREQ(reader.GetCaptureTemplate(1, nullptr), "T1");
    EXPECT_STREQ(reader.sDeviceName(), nVersion > 10005 ? "Device" : "");
    char* pFormat = reader.ReadPublicFilenameFormat();
    EXPECT_STREQ(pFormat, nVersion > 10007 ? "Public" : "");
    free(pFormat);

    // Saving the migrated state and reading it again must give version 10008 with the template
    // intact.
    ASSERT_TRUE(reader.Write(false));
    CDeviceConfigStorage again(&env);
    ASSERT_TRUE(again.Read(kConfigFolder.c_str()));
    EXPECT_EQ(again.nFileVersion(), 10008);
    EXPECT_STREQ(again.GetCaptureTemplate(1, nullptr), "T1");
  }
}

TEST_F(CDeviceConfigStorageTest, RepairsTheOldestLayouts) {
  DeviceConfig legacy;
  legacy.JPG_Quality = 77;
  struct Case {
    const char* pWhat;
    std::string header;     // empty for the layout without signature
    uint32_t nRecordBytes;  // bytes of the record stored
    std::string name;       // the 8 or 16 name bytes
  };
  // The first case has no marker and a 40-byte record, and the other two are version 10001 with 64
  // bytes. The third case puts eight filler bytes before the 8-byte name, and the reader must
  // still find "DEFAULT".
  const Case cases[] = {
      {"no signature", "", 40, std::string("DEFAULT", 8)},
      {"version 10001", "\xFE" + std::string(1, '\0') + Le16(10001), 64, std::string("DEFAULT", 8)},
      {"name 8 bytes on", "\xFE" + std::string(1, '\0') + Le16(10001), 64,
       std::string("xxxxxxxx") + std::string("DEFAULT", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pWhat);
    PutFile(c.header + RecordBytes(legacy).substr(0, c.nRecordBytes) + Le16(1) + TemplateRecord('r', 8) + c.name +
            Sized(std::string("S", 2)));
    CDeviceConfigStorage reader(&env);
    ASSERT_TRUE(reader.Read(kConfigFolder.c_str())) << reader.sLastError();
    EXPECT_EQ(reader.m_Configdata.JPG_Quality, 77);
    // The unmarked layout ends with 500 and version 10001 with 1000.
    EXPECT_EQ(reader.m_Configdata.MaxResultSet, c.header.empty() ? 500 : 1000);
    EXPECT_STREQ(reader.GetCaptureTemplate(1, nullptr), "DEFAULT");
    // Rewritten at once in the current layout.
    EXPECT_EQ(env.sFileContent(kFile).substr(0, 4), "\xFE" + std::string(1, '\0') + Le16(10008));
  }
  // A name with no terminator and nothing after it fails the read. JPG_Quality is then 50 rather
  // than the 77 in the file, so the record is not left half-read.
  PutFile(RecordBytes(legacy).substr(0, 40) + Le16(1) + TemplateRecord('r', 8) + std::string(16, 'x'));
  EXPECT_FALSE(storage.Read(kConfigFolder.c_str()));
  EXPECT_EQ(storage.m_Configdata.JPG_Quality, 50);
  // A count of two templates with no template bytes after it.
  PutFile(RecordBytes(legacy).substr(0, 40) + Le16(2));
  EXPECT_FALSE(storage.Read(kConfigFolder.c_str()));
}

TEST_F(CDeviceConfigStorageTest, MissingSignatureGetsTheDefault) {
  std::string file = VersionedFile(10008, MarkedRecord());
  // Cuts just before the signature's 4-byte length, so the file ends after the template name.
  file.resize(file.find("Sig") - 4);
  PutFile(file);
  ASSERT_TRUE(storage.Read(kConfigFolder.c_str()));
  char* pSignature = storage.ReadShareSignature();
  EXPECT_STREQ(pSignature, TextResourcen().sText(CTextResourcen::eTextShareSignature, "900").c_str());
  free(pSignature);
}

TEST_F(CDeviceConfigStorageTest, ThumbnailSizeIsChecked) {
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), false, 5));
  const std::string stored = env.sFileContent(kFile);
  // 99 and 801 are refused with error 7. The record in memory and the file stay unchanged. 100 and
  // 800 pass, so both bounds are inclusive.
  for (uint16_t nWidth : {99, 801}) {
    DeviceConfig config = storage.m_Configdata;
    config.StampWidth = nWidth;
    EXPECT_FALSE(storage.WriteConfig(config));
    EXPECT_EQ(storage.nLastError(), 7u);
    EXPECT_EQ(storage.m_Configdata.StampWidth, 300);
    EXPECT_EQ(env.sFileContent(kFile), stored);
  }
  for (uint16_t nWidth : {100, 800}) {
    DeviceConfig config = storage.m_Configdata;
    config.StampWidth = nWidth;
    EXPECT_TRUE(storage.WriteConfig(config));
  }
  DeviceConfig bad = storage.m_Configdata;
  bad.StampHeight = 20;
  std::string file = env.sFileContent(kFile);
  // The record starts at offset 4, after marker and version, and is 64 bytes long. A stored
  // StampHeight of 20 fails the read and leaves the default 432.
  file.replace(4, 64, RecordBytes(bad));
  PutFile(file);
  EXPECT_FALSE(storage.Read(kConfigFolder.c_str()));
  EXPECT_EQ(storage.m_Configdata.StampHeight, 432);
}

TEST_F(CDeviceConfigStorageTest, ReadConfigReportsAnotherWriterVersion) {
  DeviceConfig out;
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), false, 5));
  // A file written by this build reports AppVersion 0 here. A file from another writer reports
  // that writer's AppVersion, while Read puts this build's 10600 into m_Configdata.
  ASSERT_TRUE(storage.ReadConfig(kConfigFolder.c_str(), &out));
  EXPECT_EQ(out.AppVersion, 0);

  DeviceConfig older = storage.m_Configdata;
  older.AppVersion = 10500;
  PutFile(VersionedFile(10008, older));
  ASSERT_TRUE(storage.ReadConfig(kConfigFolder.c_str(), &out));
  EXPECT_EQ(out.AppVersion, 10500);
  CDeviceConfigStorage reader(&env);
  ASSERT_TRUE(reader.Read(kConfigFolder.c_str()));
  EXPECT_EQ(reader.m_Configdata.AppVersion, 10600);

  // With no folder, the call succeeds and gives the default record: JPG_Quality 50 and AppVersion
  // 0.
  ASSERT_TRUE(storage.ReadConfig(nullptr, &out));
  EXPECT_EQ(out.JPG_Quality, 50);
  EXPECT_EQ(out.AppVersion, 0);
}

TEST_F(CDeviceConfigStorageTest, MissingFileProbesTheMainDatabase) {
  DeviceConfig out;
  // A missing file fails and passes the folder to the probe. Error 4, with its text, appears only
  // once the probe reports an encrypted database, and out's PasswordStore is then 0.
  EXPECT_FALSE(storage.ReadConfig(kConfigFolder.c_str(), &out));
  EXPECT_EQ(m_sProbedBase, kConfigFolder);
  EXPECT_NE(storage.nLastError(), 4u);

  m_bDBPresent = true;
  m_bDBEncrypted = true;
  EXPECT_FALSE(storage.ReadConfig(kConfigFolder.c_str(), &out));
  EXPECT_EQ(storage.nLastError(), 4u);
  EXPECT_STREQ(storage.sLastError(), "ConfigData.DAT not found");
  EXPECT_EQ(out.PasswordStore, 0);

  // The folder counts as newly installed while the file is missing. An empty folder name gives
  // false with error 1, and Init ends the newly installed state.
  EXPECT_TRUE(storage.IsNewInstalled(kConfigFolder.c_str()));
  EXPECT_FALSE(storage.IsNewInstalled(""));
  EXPECT_EQ(storage.nLastError(), 1u);
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), false, 5));
  EXPECT_FALSE(storage.IsNewInstalled(kConfigFolder.c_str()));
}

TEST_F(CDeviceConfigStorageTest, CaptureTemplates) {
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), false, 5));
  CaptureTemplate capture{};
  storage.ResetLastError();
  // With no templates, index 1 gives null without setting an error, while index 2 gives null with
  // error 4.
  EXPECT_EQ(storage.GetCaptureTemplate(1, &capture), nullptr);
  EXPECT_EQ(storage.nLastError(), 0u);
  EXPECT_EQ(storage.GetCaptureTemplate(2, &capture), nullptr);
  EXPECT_EQ(storage.nLastError(), 4u);

  ASSERT_EQ(storage.InsertCaptureTemplate(capture, "A"), 1);
  ASSERT_TRUE(storage.UpdateCaptureTemplate(1, capture, "A much longer template name"));
  EXPECT_FALSE(storage.UpdateCaptureTemplate(2, capture, "B"));
  EXPECT_FALSE(storage.UpdateCaptureTemplate(1, capture, nullptr));
  // 70000 characters plus the terminator exceed the 16-bit name length of 65535, so the update is
  // refused with error 3.
  EXPECT_FALSE(storage.UpdateCaptureTemplate(1, capture, std::string(70000, 'n').c_str()));
  EXPECT_EQ(storage.nLastError(), 3u);
  CDeviceConfigStorage reader(&env);
  ASSERT_TRUE(reader.Read(kConfigFolder.c_str()));
  EXPECT_STREQ(reader.GetCaptureTemplate(1, &capture), "A much longer template name");
}

TEST_F(CDeviceConfigStorageTest, DamagedFilesFailCleanly) {
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), false, 5));
  CaptureTemplate capture{};
  ASSERT_EQ(storage.InsertCaptureTemplate(capture, "Name"), 1);
  ASSERT_TRUE(storage.WriteShareSignature("Signature"));
  const std::string good = env.sFileContent(kFile);
  // The count sits after the 4-byte header and 64-byte record. The signature comes after the count
  // (2), the template record (32) and "Name" with its terminator (5), at 107. The device name
  // starts 14 bytes later, after the signature's length prefix and its 10 bytes.
  const size_t nCount = 68;
  const size_t nSignature = nCount + 2 + 32 + 5;
  struct Damage {
    const char* pWhat;
    size_t nOffset;
    std::string bytes;  // written at nOffset; empty: cut the file there
  };
  const Damage damages[] = {
      {"cut in header", 2, ""},
      {"cut in record", 30, ""},
      {"cut in template", nCount + 10, ""},
      {"cut in signature", nSignature + 6, ""},
      {"cut in device name", nSignature + 4 + 10 + 2, ""},
      {"huge template count", nCount, Le16(0xFFFF)},
      {"huge name length", nCount + 2 + 24, Le16(0xFFFF)},
      {"huge signature", nSignature, Le32(0x7FFFFFFF)},
      {"huge device name", nSignature + 4 + 10, Le32(0xFFFFFFF0)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.pWhat);
    std::string bad = good;
    if (d.bytes.empty())
      bad.resize(d.nOffset);
    else
      bad.replace(d.nOffset, d.bytes.size(), d.bytes);
    PutFile(bad);
    CDeviceConfigStorage reader(&env);
    EXPECT_FALSE(reader.Read(kConfigFolder.c_str()));
    EXPECT_NE(reader.nLastError(), 0u);
    // A failed read must leave the default record, not a partly filled one.
    EXPECT_EQ(reader.m_Configdata.JPG_Quality, 50);
  }
}

TEST_F(CDeviceConfigStorageTest, FailedSaveKeepsTheStoredFile) {
  ASSERT_TRUE(storage.Init(kConfigFolder.c_str(), false, 5));
  // Dropping unsynced data first makes stored what survives a crash. After the first rename fails
  // and another drop, the file must still hold it and read back.
  env.DropUnsyncedData();
  const std::string stored = env.sFileContent(kFile);
  env.FailNthRename(1);
  EXPECT_FALSE(storage.WriteShareSignature("new"));
  env.DropUnsyncedData();
  EXPECT_EQ(env.sFileContent(kFile), stored);
  CDeviceConfigStorage reader(&env);
  EXPECT_TRUE(reader.Read(kConfigFolder.c_str()));
}

TEST_F(CDeviceConfigStorageTest, SignatureWithInnerNulIsWrittenBackAsItsText) {
  std::string file = VersionedFile(10008, MarkedRecord());
  const std::string stored = Sized(std::string("Sig", 4));
  // The signature is stored as 5 bytes with a NUL after S. Rewriting it keeps only "S". The device
  // name after it must still read "Device", so the reader skips by the stored length.
  file.replace(file.find(stored), stored.size(), Sized(std::string("S\0gn", 5)));
  PutFile(file);
  ASSERT_TRUE(storage.Read(kConfigFolder.c_str())) << storage.sLastError();
  ASSERT_TRUE(storage.Write(false));
  CDeviceConfigStorage reader(&env);
  ASSERT_TRUE(reader.Read(kConfigFolder.c_str()));
  char* pSignature = reader.ReadShareSignature();
  EXPECT_STREQ(pSignature, "S");
  free(pSignature);
  EXPECT_STREQ(reader.sDeviceName(), "Device");
}
