/*
 * Reads, migrates, checks and writes the device configuration file through the CSerializer base.
 * Read opens the file; ReadConfigDataStruct loads the header and the record and migrates them by
 * version; CheckValid tests the thumbnail size; ReadTemplates and ReadSignatureAndNames then load
 * the rest in file order. Write lays everything out in WriteContent, commits with Close(true) and
 * rereads header and record in VerifyWritten. Most failures go through FailWithDefaults, which
 * drops the open file and resets every member, so a failed read leaves defaults in memory.
 * m_Version, as read, decides which trailing fields a file has, and every public setter writes the
 * whole file at once.
 */
#include "core/foundation/DeviceConfigStorage.h"

#include <cstring>

#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

namespace {

// A stored template entry is 32 bytes; its u16 name length (NUL included) sits at byte 24, after
// the template record.
constexpr uint32_t kTemplateRecordSize = 32;
constexpr uint32_t kTemplateNameLenOffset = 24;
// Record size of the first, headerless layout.
constexpr uint32_t kLegacyRecordSize = 40;
constexpr uint16_t kMinStampSize = 100;
constexpr uint16_t kMaxStampSize = 800;
// Migration values for MaxResultSet: 1000 for the default branch of ApplyMigration, 500 for
// version 10002 and the first layout.
constexpr uint16_t kCurrentMaxResultSet = 1000;
constexpr uint16_t kOldMaxResultSet = 500;
// Files up to this version hold their single template in the layout that ReadRepairedTemplate
// reads.
constexpr uint16_t kLastVersionWithLegacyTemplates = 10001;
constexpr const char* kDefaultTemplateName = "DEFAULT";
// Seven letters plus the NUL, which is how the name length is stored.
constexpr uint32_t kDefaultTemplateNameLen = 8;
constexpr const char* kShareSignatureSource = "900";
constexpr const char* kMainDBFile = "/MainDB.dat";

// Raw byte view of the record; byte offsets used here match the field offsets fixed by the
// static_asserts in DeviceConfig.h.
uint8_t* RecordBytes(DeviceConfig& config) { return reinterpret_cast<uint8_t*>(&config); }

// Number of record bytes an old file version stores; the rest keeps its previous values.
uint32_t StoredRecordSize(uint16_t nVersion) {
  // Example: a 10004 file stores 56 bytes, so Reserved56 (offset 56) and OCRColorMode (offset 60)
  // are not read. Versions 10007, 10008 and any value not listed read all 64 bytes.
  switch (nVersion) {
    case 10002:
    case 10003:
      return 44;
    case 10004:
      return 56;
    case 10005:
    case 10006:
      return 60;
    default:
      return sizeof(DeviceConfig);
  }
}

// Sets the fields an old version did not have, as the first reader of that version did.
void ApplyMigration(uint16_t nVersion, DeviceConfig& config) {
  uint8_t* pBytes = RecordBytes(config);
  switch (nVersion) {
    case 10002:
      config.LockMode = 0;
      config.MaxResultSet = kOldMaxResultSet;
      // Bytes 44..55 are the last four bytes of Reserved43 plus PublicPageFormat and Reserved52,
      // which 10002 and 10003 files do not store.
      memset(pBytes + 44, 0, 12);
      break;
    case 10003:
      memset(pBytes + 44, 0, 12);
      break;
    case 10004:
      // A 10004 file stops before Reserved56, so it gets the default value of that field.
      config.Reserved56 = 0xFFFFFFFF;
      break;
    case 10005:
    case 10006:
      config.OCRColorMode = 0;
      break;
    default:
      // Applies to current files too, so the MaxResultSet stored in a 10007 or 10008 file is
      // replaced by 1000 on every read.
      config.MaxResultSet = kCurrentMaxResultSet;
      break;
  }
}

// A text stored with its length, used only up to its NUL or that length.
CString NameFromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return CString("");
  const void* pNul = memchr(bytes.data(), 0, bytes.size());
  // Example: bytes "AB\0C" give "AB"; bytes without a NUL are used in full.
  size_t nLen = pNul ? static_cast<const uint8_t*>(pNul) - bytes.data() : bytes.size();
  return CString(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(nLen));
}

char* ExternCopy(const CString& sText) {
  char* pCopy = static_cast<char*>(ExternDataAlloc(sText.GetLength() + 1));
  // The terminating NUL is copied too; null is passed on when the allocation fails.
  if (pCopy) memcpy(pCopy, sText.c_str(), sText.GetLength() + 1);
  return pCopy;
}

// Uses its own serializer on "<base>/MainDB.dat", so the storage's open file is untouched.
// *pbEncrypted is written whether or not a database was found.
bool ProbeMainDB(CEnv* pEnv, const std::string& sBasePath, bool* pbEncrypted) {
  CSerializer probe((sBasePath + kMainDBFile).c_str(), false, pEnv);
  bool bEncrypted = false;
  bool bFound = probe.IsEncrypted(CSerializer::eMainDB, nullptr, 0, bEncrypted);
  *pbEncrypted = bEncrypted;
  return bFound;
}

}  // namespace

CDeviceConfigStorage& DeviceConfigStorage() {
  // A function-local static is initialised once, even with concurrent first calls. The heap object
  // is never deleted, so it stays usable during static destruction.
  static CDeviceConfigStorage* pStorage = new CDeviceConfigStorage();  // never destroyed
  return *pStorage;
}

CDeviceConfigStorage::CDeviceConfigStorage(CEnv* pEnv) : CSerializer(nullptr, true, pEnv) {
  SetClassName("CDeviceConfigStorage");
  m_bBackup = 1;
  // Installs the default probe.
  SetMainDBProbe(nullptr);
}

void CDeviceConfigStorage::SetMainDBProbe(MainDBProbe probe) {
  if (probe) {
    m_probe = std::move(probe);
    return;
  }
  // The lambda captures the environment pointer current at this call, not the object.
  CEnv* pEnvForProbe = pEnv();
  m_probe = [pEnvForProbe](const std::string& sBasePath, bool* pbEncrypted) {
    return ProbeMainDB(pEnvForProbe, sBasePath, pbEncrypted);
  };
}

// m_sBasePath, m_probe and the two flags are left alone, so a later Write still targets the same
// folder.
void CDeviceConfigStorage::InitData() {
  m_Signature = kSignature;
  m_Version = kFileVersion;
  m_Configdata = DeviceConfig();
  m_AnzVorlagen = 0;
  m_Vorlagen.clear();
  m_sShareSignature.SetValue("");
  m_nShareSignatureSize = 0;
  m_sDeviceName.SetValue("");
  m_sBezFormat.SetValue("");
  m_sPublicFilenameFormat.SetValue("");
}

bool CDeviceConfigStorage::FailWithDefaults(const char* szMessage) {
  // Abort drops the open file before the members are reset.
  Abort();
  InitData();
  return SetLastError(eFailed, "%s", szMessage);
}

bool CDeviceConfigStorage::Init(const char* szBasePath, bool bAppDataSD, uint8_t nPasswordStore) {
  InitData();
  m_sBasePath = szBasePath ? szBasePath : "";
  m_Configdata.AppDataSD = bAppDataSD ? 1 : 0;
  m_Configdata.PasswordStore = nPasswordStore;
  // Creates the file with AppVersion set to kDllVersion.
  return Write(true);
}

bool CDeviceConfigStorage::IsNewInstalled(const char* szBasePath) {
  if (szBasePath == nullptr || *szBasePath == 0)
    return SetLastError(eFailed, "ReadConfigDataStruct IsNewInstalled failed. Kein Pad angegeben");
  std::string sPath = std::string(szBasePath) + kFileName;
  if (!pEnv()->FileExists(sPath)) return true;
  std::unique_ptr<CEnvFile> file;
  // Opening only tests readability; the file is released when the unique_ptr leaves scope.
  if (pEnv()->OpenFile(sPath, CEnv::enOpenMode::eRead, &file) != kEnvOk)
    return SetLastError(eFailed, "ReadConfigDataStruct IsNewInstalled failed.");
  return false;
}

bool CDeviceConfigStorage::Read(const char* szBasePath) {
  // Cleared on each call, so ReadConfig sees only this read's outcome.
  m_bNotFoundBesideDB = false;
  if (szBasePath) m_sBasePath = szBasePath;
  // Set on each call, since Write and VerifyWritten reuse the path.
  SetFilePath(sConfigPath().c_str());
  bool bMissing = false;
  if (!OpenReadCheckExists(&bMissing)) {
    InitData();
    // The file exists but cannot be opened: false with defaults, and no probe.
    if (!bMissing) return false;
    bool bEncrypted = false;
    // No main database either: false with defaults and no new error set.
    if (!m_probe(m_sBasePath, &bEncrypted)) {
      Tracer().Write(21, "ReadDBInfo Memory.IsEncrypted rc:false, bEnrypted:%d", bEncrypted ? 1 : 0);
      return false;
    }
    // An encrypted main database makes PasswordStore 0 instead of the default 5, and the caller
    // receives that value through ReadConfig.
    if (bEncrypted) m_Configdata.PasswordStore = 0;
    m_bNotFoundBesideDB = true;
    return SetLastError(eNotFound, "ConfigData.DAT not found");
  }
  // Read from what a crashed save or a deletion left beside it: written back, so the file is there again.
  const bool bRecovered = bReadRecovered();
  if (!ReadConfigDataStruct()) return false;
  if (!CheckValid()) return FailWithDefaults("ReadConfigDataStruct CheckValid failed");
  bool bRepaired = false;
  // bRepaired is set only by the 32-bit template repair.
  if (!ReadTemplates(&bRepaired) || !ReadSignatureAndNames()) return false;
  if (!Close(false)) {
    InitData();
    return SetLastError(eFailed, "Read Close failed");
  }
  // After a repair or a recovered read the file is rewritten in the current layout, and Read
  // returns the result of that Write.
  return bRepaired || bRecovered ? Write(false) : true;
}

// Header: byte 0 signature, byte 1 unused, bytes 2..3 the version, little-endian. Example: 10008
// is 0x2718, stored as 0x18, 0x27.
bool CDeviceConfigStorage::ReadConfigDataStruct() {
  uint8_t header[4] = {};
  if (!CSerializer::Read(header, sizeof(header))) return FailWithDefaults("ReadConfigDataStruct ReadHeader failed");
  if (header[0] == kSignature) {
    m_Signature = header[0];
    m_Version = static_cast<uint16_t>(header[2] | header[3] << 8);
    if (m_Version < 10007) Tracer().Write(41, "CDeviceConfigStorage Migration alte Version. m_Version:%d", m_Version);
    if (!CSerializer::Read(RecordBytes(m_Configdata), StoredRecordSize(m_Version)))
      return FailWithDefaults("ReadConfigDataStruct m_Configdata failed");
    // Record bytes the version did not store keep the values held before this read.
    ApplyMigration(m_Version, m_Configdata);
    return true;
  }
  // The first layout: a 40-byte record at offset 0 and no header.
  Tracer().Write(41, "CDeviceConfigStorage alte Version. m_Signature:%d, m_Version:%d", header[0],
                 header[2] | header[3] << 8);
  // Defaults first, so AppVersion (offset 40) and all later fields stay at their defaults after
  // the 40-byte read.
  InitData();
  if (!Seek(0) || !CSerializer::Read(RecordBytes(m_Configdata), kLegacyRecordSize))
    return FailWithDefaults("ReadConfigDataStruct m_Configdata failed");
  // m_bRewrite makes ReadConfig save the file in the current layout. m_Version 0 sends templates
  // down the legacy path and skips the device name and formats.
  m_bRewrite = true;
  m_Version = 0;
  m_Configdata.LockMode = 0;
  // MaxResultSet (offset 28) lies inside the 40 bytes, so its stored value is overridden.
  m_Configdata.MaxResultSet = kOldMaxResultSet;
  memset(RecordBytes(m_Configdata) + 44, 0, 12);
  return true;
}

bool CDeviceConfigStorage::CheckValid() {
  // Example: the default 300 x 432 passes; 99 or 801 in either field fails with eInvalidData.
  if (m_Configdata.StampWidth < kMinStampSize || m_Configdata.StampWidth > kMaxStampSize)
    return SetLastError(eInvalidData, "StampWidth: %d ausserhalb des gueltigen Bereichs", m_Configdata.StampWidth);
  if (m_Configdata.StampHeight < kMinStampSize || m_Configdata.StampHeight > kMaxStampSize)
    return SetLastError(eInvalidData, "StampHeight: %d ausserhalb des gueltigen Bereichs", m_Configdata.StampHeight);
  return true;
}

bool CDeviceConfigStorage::ReadTemplates(bool* pbRepaired) {
  m_Vorlagen.clear();
  m_AnzVorlagen = 0;
  uint16_t nCount = 0;
  if (!CSerializer::Read(&nCount)) return FailWithDefaults("ReadConfigDataStruct AnzVorlagen failed");
  Tracer().Write(41, "CDeviceConfigStorage::Read  AnzVorlagen:%d ", nCount);
  // A count of 0 is valid and leaves no templates.
  if (nCount == 0) return true;
  if (m_Version <= kLastVersionWithLegacyTemplates) {
    if (nCount != 1) {
      Abort();
      InitData();
      // Legacy files may hold exactly one template.
      return SetLastError(eFailed, "Umstellung Android 64 Bit failed m_AnzVorlagen:%d", nCount);
    }
    if (!ReadRepairedTemplate()) return false;
    *pbRepaired = true;
    return true;
  }
  if (nCount != 1) SetLastError(eInvalidData, "m_AnzVorlagen %d ungueltig", nCount);
  // Computed in 64 bits, and checked against the remaining bytes before anything is allocated for
  // the count read.
  if (uint64_t{nCount} * kTemplateRecordSize > nBytesLeft())
    return FailWithDefaults("ReadConfigDataStruct Vorlagen failed");
  std::vector<uint16_t> nameLengths(nCount);
  m_Vorlagen.resize(nCount);
  for (uint16_t i = 0; i < nCount; ++i) {
    uint8_t record[kTemplateRecordSize];
    if (!CSerializer::Read(record, sizeof(record))) return FailWithDefaults("ReadConfigDataStruct Vorlagen failed");
    // Only the template record bytes are kept; the name length at byte 24 is taken separately, and
    // the rest of the entry is ignored.
    memcpy(m_Vorlagen[i].record.Data, record, sizeof(CaptureTemplate));
    nameLengths[i] = static_cast<uint16_t>(record[kTemplateNameLenOffset] | record[kTemplateNameLenOffset + 1] << 8);
  }
  // The names follow all entries, in the same order.
  for (uint16_t i = 0; i < nCount; ++i) {
    std::vector<uint8_t> name(nameLengths[i]);
    // A length beyond the remaining bytes is rejected before the read.
    if (name.size() > nBytesLeft() || !CSerializer::Read(name.data(), name.size()))
      return FailWithDefaults("ReadConfigDataStruct Vorlagen Name failed");
    m_Vorlagen[i].sName = NameFromBytes(name);
  }
  m_AnzVorlagen = nCount;
  return true;
}

bool CDeviceConfigStorage::ReadRepairedTemplate() {
  uint8_t record[kTemplateRecordSize];
  if (!CSerializer::Read(record, sizeof(record))) return FailWithDefaults("ReadConfigDataStruct Vorlagen failed");
  uint16_t nTextLen = static_cast<uint16_t>(record[kTemplateNameLenOffset] | record[kTemplateNameLenOffset + 1] << 8);
  // Only the name "DEFAULT" with its NUL can be repaired; any other length fails with defaults.
  if (nTextLen != kDefaultTemplateNameLen) {
    Abort();
    InitData();
    return SetLastError(eFailed, "ReadConfigDataStruct 64 Bit Repair failed nTextLen:%d", nTextLen);
  }
  // Old 32-bit builds left the name 8 bytes further on.
  char name[kDefaultTemplateNameLen] = {};
  // First try: the name directly after the entry.
  bool bFound = CSerializer::Read(name, sizeof(name)) && memcmp(name, kDefaultTemplateName, sizeof(name)) == 0;
  if (!bFound) {
    SetLastError(eFailed,
                 "Nur zur \xFC"
                 "berpr\xFC"
                 "fung User hatte schon 64Bit mit Beta");
    // Second try: the next 8 bytes, the shifted position.
    bFound = CSerializer::Read(name, sizeof(name)) && memcmp(name, kDefaultTemplateName, sizeof(name)) == 0;
  }
  if (!bFound) return FailWithDefaults("ReadConfigDataStruct 64 Bit Repair failed kein DEFAULT");
  STemplate entry;
  memcpy(entry.record.Data, record, sizeof(CaptureTemplate));
  // The name comes from the constant; the bytes read only had to match it.
  entry.sName.SetValue(kDefaultTemplateName);
  m_Vorlagen.push_back(entry);
  m_AnzVorlagen = 1;
  Tracer().Write(41, "CDeviceConfigStorage migriert");
  return true;
}

bool CDeviceConfigStorage::ReadSignatureAndNames() {
  // Cleared first, so a file that ends early leaves them empty.
  m_sDeviceName.SetValue("");
  m_sBezFormat.SetValue("");
  m_sPublicFilenameFormat.SetValue("");
  uint32_t nSize = 0;
  // Fewer than four bytes left means the file ends after the templates: the default text becomes
  // the signature, and the read succeeds.
  if (nBytesLeft() < sizeof(nSize) || !CSerializer::Read(&nSize)) {
    // Files written before the share signature existed end here.
    SetSignature(TextResourcen().sText(CTextResourcen::eTextShareSignature, kShareSignatureSource).c_str());
    return true;
  }
  // Rejected before the allocation of nSize bytes.
  if (nSize > nBytesLeft()) {
    Abort();
    InitData();
    return SetLastError(eFailed, "Read Signatue malloc Len:%u failed", nSize);
  }
  std::vector<uint8_t> signature(nSize);
  if (!CSerializer::Read(signature.data(), nSize)) {
    Abort();
    InitData();
    return SetLastError(eFailed, "Read Signatue failed");
  }
  // Kept as the text up to its NUL; written back as that text and its NUL.
  m_sShareSignature = NameFromBytes(signature);
  // Example: 5 stored bytes "Hi\0\0\0" keep "Hi" with size 3; a stored size of 0 stays 0, so only
  // the u32 0 is written back.
  m_nShareSignatureSize = nSize == 0 ? 0 : m_sShareSignature.GetLength() + 1;
  // The device name exists from version 10006 and the two formats from 10008, judged by the
  // version read (0 for the first layout).
  if (m_Version > 10005 && !m_sDeviceName.Load(AsSerializer())) return FailWithDefaults("Read DeviceName failed");
  if (m_Version > 10007 && (!m_sBezFormat.Load(AsSerializer()) || !m_sPublicFilenameFormat.Load(AsSerializer())))
    return FailWithDefaults("Read Formate failed");
  return true;
}

bool CDeviceConfigStorage::Write(bool bSetVersion) {
  Tracer().Write(41, "CDeviceConfigStorage::Write %s", sConfigPath().c_str());
  SetFilePath(sConfigPath().c_str());
  // Without bSetVersion the writer version read from the file is kept.
  if (bSetVersion) m_Configdata.AppVersion = kDllVersion;
  if (!OpenWrite(4096) || !WriteContent()) {
    Abort();
    return false;
  }
  // Close(true) commits the safe save.
  bool bResult = Close(true);
  if (!bResult) {
    Abort();
    SetLastError(eFailed, "Write Close failed");
  } else {
    // Memory now reflects the written layout, so nFileVersion reports 10008.
    m_Signature = kSignature;
    m_Version = kFileVersion;
  }
  Dump();
  // A failed verification returns false even after a successful close.
  if (!VerifyWritten()) return false;
  return bResult;
}

// The order must match ReadConfigDataStruct, ReadTemplates and ReadSignatureAndNames.
bool CDeviceConfigStorage::WriteContent() {
  const uint8_t header[4] = {kSignature, 0, static_cast<uint8_t>(kFileVersion),
                             static_cast<uint8_t>(kFileVersion >> 8)};
  if (!CSerializer::Write(header, sizeof(header)) ||
      !CSerializer::Write(RecordBytes(m_Configdata), sizeof(DeviceConfig)) ||
      !CSerializer::Write(static_cast<uint16_t>(m_Vorlagen.size())))
    return false;
  for (const STemplate& entry : m_Vorlagen) {
    uint8_t record[kTemplateRecordSize] = {};
    memcpy(record, entry.record.Data, sizeof(CaptureTemplate));
    // The length includes the NUL; Update and Insert keep strlen below 65535, so the sum fits in
    // u16. Bytes 26..31 stay 0 from the initialiser.
    uint16_t nNameLen = static_cast<uint16_t>(entry.sName.GetLength() + 1);
    record[kTemplateNameLenOffset] = static_cast<uint8_t>(nNameLen);
    record[kTemplateNameLenOffset + 1] = static_cast<uint8_t>(nNameLen >> 8);
    if (!CSerializer::Write(record, sizeof(record))) return false;
  }
  for (const STemplate& entry : m_Vorlagen) {
    if (!CSerializer::Write(entry.sName.c_str(), entry.sName.GetLength() + 1)) return false;
  }
  // A size of 0 writes only the u32 0 and no text.
  if (!CSerializer::Write(m_nShareSignatureSize) ||
      (m_nShareSignatureSize > 0 && !CSerializer::Write(m_sShareSignature.c_str(), m_nShareSignatureSize)))
    return SetLastError(eFailed, "Write Signatue failed");
  return m_sDeviceName.Save(AsSerializer()) && m_sBezFormat.Save(AsSerializer()) &&
         m_sPublicFilenameFormat.Save(AsSerializer());
}

// Reopens the saved file and compares the header and the 64-byte record byte for byte, reserved
// bytes included; templates and texts are not checked. Every exit after the open closes the file.
bool CDeviceConfigStorage::VerifyWritten() {
  const uint8_t header[4] = {kSignature, 0, static_cast<uint8_t>(kFileVersion),
                             static_cast<uint8_t>(kFileVersion >> 8)};
  if (!OpenRead()) return SetLastError(eFailed, "Write OpenCheck failed");
  uint8_t headerRead[4] = {};
  if (!CSerializer::Read(headerRead, sizeof(headerRead))) {
    Close(false);
    return SetLastError(eFailed, "Write Read HeaderCheck failed");
  }
  if (memcmp(header, headerRead, sizeof(header)) != 0) {
    Close(false);
    Tracer().DumpBinary(41, headerRead, sizeof(headerRead));
    return SetLastError(eFailed, "Write Compare HeaderCheck failed");
  }
  DeviceConfig configRead;
  if (!CSerializer::Read(&configRead, sizeof(configRead))) {
    Close(false);
    return SetLastError(eFailed, "Write Read ConfigdataCheck failed");
  }
  Close(false);
  if (memcmp(&configRead, &m_Configdata, sizeof(DeviceConfig)) != 0) {
    Tracer().DumpBinary(41, &configRead, sizeof(configRead));
    return SetLastError(eFailed, "Write Compare ConfigdataCheck failed");
  }
  return true;
}

bool CDeviceConfigStorage::ReadConfig(const char* szBasePath, DeviceConfig* pConfig) {
  // Reset here, so only this read's first-layout file or a version mismatch triggers the rewrite.
  m_bRewrite = false;
  if (szBasePath == nullptr) {
    InitData();
    *pConfig = m_Configdata;
    // AppVersion 0 tells the caller that no other version wrote the file.
    pConfig->AppVersion = 0;
    Tracer().Write(41, "CDeviceConfigStorage::ReadConfig only Init");
    return true;
  }
  m_sBasePath = szBasePath;
  if (!Read(szBasePath)) {
    // The probed PasswordStore is kept when a database was found; otherwise the defaults are set
    // again.
    if (!m_bNotFoundBesideDB) {
      InitData();
      Tracer().Write(4, "CDeviceConfigStorage::ReadConfig not found init data");
    }
    *pConfig = m_Configdata;
    return false;
  }
  *pConfig = m_Configdata;
  Dump();
  Tracer().Write(41, "CDeviceConfigStorage::ReadConfig AppVersion:%d DllVersion:%d", m_Configdata.AppVersion,
                 kDllVersion);
  // Example: a file with 10600 gives the caller 0; one with 10500 gives 10500 and is rewritten
  // with 10600.
  if (m_Configdata.AppVersion == kDllVersion) {
    pConfig->AppVersion = 0;
  } else {
    m_bRewrite = true;
  }
  // The result of this Write is not checked; the call still returns true.
  if (m_bRewrite) Write(true);
  Tracer().Write(41, "CDeviceConfigStorage::ReadConfig %s OK, AppVersion:%d", m_sBasePath.c_str(), pConfig->AppVersion);
  return true;
}

bool CDeviceConfigStorage::WriteConfig(const DeviceConfig& config) {
  m_Configdata = config;
  if (!CheckValid()) {
    // The validation error is saved, the stored values are reread from the current base path, and
    // the saved error then replaces whatever Read set.
    CErrorHandler error(*this);
    Read(nullptr);
    SetLastError(error);
    return false;
  }
  return Write(true);
}

bool CDeviceConfigStorage::WriteUniqueDeviceName() {
  if (!CheckValid()) {
    CErrorHandler error(*this);
    Read(nullptr);
    SetLastError(error);
    return false;
  }
  // Write(false) keeps the AppVersion read from the file.
  return Write(false);
}

const char* CDeviceConfigStorage::GetCaptureTemplate(uint32_t nTemplate, CaptureTemplate* pTemplate) {
  // Template numbers start at 1.
  if (nTemplate >= 1 && nTemplate <= m_Vorlagen.size()) {
    if (pTemplate) *pTemplate = m_Vorlagen[nTemplate - 1].record;
    return m_Vorlagen[nTemplate - 1].sName.c_str();
  }
  // Asking for template 1 when none exists is only traced; no error is set.
  if (nTemplate == 1 && m_Vorlagen.empty()) {
    Tracer().Write(41, "GetCaptureTemplate failed nTemplate:%u, AnzVorlagen:%d", nTemplate, m_AnzVorlagen);
    return nullptr;
  }
  SetLastErrorDetails(eNotFound, "GetCaptureTemplate failed", "nTemplate:%u, AnzVorlagen:%d", nTemplate, m_AnzVorlagen);
  return nullptr;
}

bool CDeviceConfigStorage::UpdateCaptureTemplate(uint32_t nTemplate, const CaptureTemplate& captureTemplate,
                                                 const char* szName) {
  // The name is checked before the template number.
  if (szName == nullptr) return SetLastError(eNotFound, "UpdateCaptureTemplate kein Name angegeben");
  if (strlen(szName) >= UINT16_MAX) return SetLastError(eTooLong, "UpdateCaptureTemplate Name zu lang");
  if (nTemplate < 1 || nTemplate > m_Vorlagen.size())
    return SetLastError(eNotFound, "UpdateCaptureTemplate failed. nTemplate:%u ung\xFCltig AnzVorlagen:%d", nTemplate,
                        m_AnzVorlagen);
  m_Vorlagen[nTemplate - 1].record = captureTemplate;
  m_Vorlagen[nTemplate - 1].sName.SetValue(szName);
  return Write(true);
}

uint16_t CDeviceConfigStorage::InsertCaptureTemplate(const CaptureTemplate& captureTemplate, const char* szName) {
  // A null name gives 0 without setting an error.
  if (szName == nullptr) return 0;
  // Counts and name lengths are stored as u16.
  if (m_Vorlagen.size() >= UINT16_MAX || strlen(szName) >= UINT16_MAX) {
    SetLastError(eTooLong, "InsertCaptureTemplate Vorlagen:%zu oder Name zu lang", m_Vorlagen.size());
    return 0;
  }
  if (m_Vorlagen.size() + 1 > 1)
    SetLastError(eInvalidData, "InsertCaptureTemplate bereits m_AnzVorlagen:%d vorhanden. sName:%s", m_AnzVorlagen,
                 szName);
  STemplate entry;
  entry.record = captureTemplate;
  entry.sName.SetValue(szName);
  m_Vorlagen.push_back(entry);
  m_AnzVorlagen = static_cast<uint16_t>(m_Vorlagen.size());
  return Write(true) ? m_AnzVorlagen : 0;
}

void CDeviceConfigStorage::SetSignature(const char* szSignature) {
  m_sShareSignature.SetValue(szSignature ? szSignature : "");
  // An empty or null signature still stores one byte, its NUL, unlike the 0 of a file that has
  // none.
  m_nShareSignatureSize = m_sShareSignature.GetLength() + 1;
}

bool CDeviceConfigStorage::WriteShareSignature(const char* szSignature) {
  SetSignature(szSignature);
  return Write(true);
}

bool CDeviceConfigStorage::WriteDefaultShareSignature() {
  SetSignature(TextResourcen().sText(CTextResourcen::eTextShareSignature, kShareSignatureSource).c_str());
  return Write(true);
}

// Copies the value in memory, as of the last read or set.
char* CDeviceConfigStorage::ReadShareSignature() const { return ExternCopy(m_sShareSignature); }

bool CDeviceConfigStorage::WriteBezFormat(const char* szFormat) {
  m_sBezFormat.SetValue(szFormat);
  return Write(true);
}

char* CDeviceConfigStorage::ReadBezFormat() const { return ExternCopy(m_sBezFormat); }

bool CDeviceConfigStorage::WritePublicFilenameFormat(const char* szFormat) {
  m_sPublicFilenameFormat.SetValue(szFormat);
  return Write(true);
}

char* CDeviceConfigStorage::ReadPublicFilenameFormat() const { return ExternCopy(m_sPublicFilenameFormat); }

char* CDeviceConfigStorage::libGetDeviceName() const {
  CReturnTextGenerator text(false);
  return text.sTextOnly(m_sDeviceName.c_str());
}

// Both stubs set no error: false here, null below.
bool CDeviceConfigStorage::WriteCloudConfig(uint32_t, const char*) { return false; }

char* CDeviceConfigStorage::ReadCloudConfig(uint32_t) { return nullptr; }

// Traces a subset of the record plus the device name; templates, formats and reserved fields are
// left out.
void CDeviceConfigStorage::Dump() {
  const DeviceConfig& c = m_Configdata;
  Tracer().Write(41,
                 "CDeviceConfigStorage Dump AppDataSD:%d, DokumenteLocalApp:%d, DokumenteLocalPublic:%d, "
                 "bUploadNurBeiWLAN:%d, SyncMode:%d, SyncTimeIntervall:%u, bOCRAktiv:%d, JPG_Quality:%d, "
                 "MaxResultSet:%d, EinfuegenModus:%d, CameraAPI:%d, StampWidth:%d, StampHeight:%d, "
                 "PasswordStore:%d, Log:%d, LockTimeout:%d, AppVersion:%d, LockMode:%d, Device:%s",
                 c.AppDataSD, c.DokumenteLocalApp, c.DokumenteLocalPublic, c.bUploadNurBeiWLAN, c.SyncMode,
                 c.SyncTimeIntervall, c.bOCRAktiv, c.JPG_Quality, c.MaxResultSet, c.EinfuegenModus, c.CameraAPI,
                 c.StampWidth, c.StampHeight, c.PasswordStore, c.Log, c.LockTimeout, c.AppVersion, c.LockMode,
                 m_sDeviceName.c_str());
}
