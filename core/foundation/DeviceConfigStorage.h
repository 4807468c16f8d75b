// The device configuration file "ConfigData.DAT" in the base data folder: the DeviceConfig
// record, the capture templates, the share signature, the device name and two name formats.
// CDeviceConfigStorage reads, migrates (every older layout), checks and writes it through the
// safe save of CSerializer (".TMP", previous version kept as ".bak"). The one instance is
// DeviceConfigStorage(). No lock of its own: callers must not use it from two threads at once;
// readers of single fields read m_Configdata directly.
//
// File layout (current version 10008, little-endian):
//   u8 254, u8 0, u16 version, 64-byte record, u16 template count,
//   per template 32 bytes (24-byte record, u16 name length with NUL, 6 bytes 0),
//   the template names with their NUL, u32 n + n bytes share signature (with NUL),
//   device name, title format, public file-name format (each u32 length + bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/DeviceConfig.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/String.h"

class CDeviceConfigStorage : public CSerializer {
 public:
  static constexpr uint8_t kSignature = 254;
  static constexpr uint16_t kFileVersion = 10008;
  static constexpr uint16_t kDllVersion = 10600;
  static constexpr const char* kFileName = "/ConfigData.DAT";

  // Probe of the main database in a base folder: true when "MainDB.dat" is a main database
  // container, with *pbEncrypted telling whether it carries a key block.
  using MainDBProbe = std::function<bool(const std::string& sBasePath, bool* pbEncrypted)>;

  explicit CDeviceConfigStorage(CEnv* pEnv = nullptr);

  // Replaces the main-database probe (null restores the default: the container test of
  // "<base>/MainDB.dat").
  void SetMainDBProbe(MainDBProbe probe);

  // New configuration in szBasePath: defaults, the two given fields, written with AppVersion 10600.
  bool Init(const char* szBasePath, bool bAppDataSD, uint8_t nPasswordStore);
  // All members to their defaults.
  void InitData();
  // True when szBasePath + "/ConfigData.DAT" does not exist; false when it exists, and false with
  // error 1 for an empty path or a file that exists but cannot be opened.
  bool IsNewInstalled(const char* szBasePath);
  // Reads, migrates and checks the file of szBasePath (null: the current base folder). A missing
  // file gives error 4 "ConfigData.DAT not found" when the probe finds a main database there
  // (PasswordStore 0 when it is encrypted). On failure the defaults stay in place.
  bool Read(const char* szBasePath);
  // Reads header and record of the open file, migrating old versions.
  bool ReadConfigDataStruct();
  // Writes the whole file (AppVersion 10600 when bSetVersion) and verifies header and record.
  bool Write(bool bSetVersion);
  // Reads szBasePath's file and copies the record out; its AppVersion is 0 when the file was
  // written by this version, else the writer's version (and the file is rewritten). Without a
  // path: the defaults and true. False (with the defaults, or the probed password mode) when
  // the file cannot be read.
  bool ReadConfig(const char* szBasePath, DeviceConfig* pConfig);
  // Takes the caller's record, checks the thumbnail size and writes with AppVersion 10600; a bad
  // size (error 7) rereads the stored values and returns false.
  bool WriteConfig(const DeviceConfig& config);
  // Thumbnail width and height both within 100..800; error 7 otherwise.
  bool CheckValid();
  // Checks the thumbnail size and writes the file (the device name set before).
  bool WriteUniqueDeviceName();

  // Template number from 1: copies the record out and returns the name (owned by the storage,
  // valid until the next change); null when absent (error 4, except template 1 of none).
  const char* GetCaptureTemplate(uint32_t nTemplate, CaptureTemplate* pTemplate);
  bool UpdateCaptureTemplate(uint32_t nTemplate, const CaptureTemplate& captureTemplate, const char* szName);
  // Appends a template and writes; the new template count, 0 on failure or without a name.
  uint16_t InsertCaptureTemplate(const CaptureTemplate& captureTemplate, const char* szName);

  bool WriteShareSignature(const char* szSignature);
  bool WriteDefaultShareSignature();
  void SetSignature(const char* szSignature);
  // Copies for the caller (ExternDataAlloc; freed with ExternDataFree); null when memory runs out.
  char* ReadShareSignature() const;
  bool WriteBezFormat(const char* szFormat);
  char* ReadBezFormat() const;
  bool WritePublicFilenameFormat(const char* szFormat);
  char* ReadPublicFilenameFormat() const;
  // Caller-owned copy of the device name (free or ExternDataFree).
  char* libGetDeviceName() const;
  void SetDeviceName(const char* szName) { m_sDeviceName.SetValue(szName); }
  const char* sDeviceName() const { return m_sDeviceName.c_str(); }

  // Cloud configuration is not part of this library.
  bool WriteCloudConfig(uint32_t nNumber, const char* szText);
  char* ReadCloudConfig(uint32_t nNumber);

  // Traces the record at level 41.
  void Dump();
  const char* sBasePath() const { return m_sBasePath.c_str(); }
  static uint16_t nAktDllVersion() { return kDllVersion; }
  uint16_t nFileVersion() const { return m_Version; }
  uint16_t nTemplateCount() const { return m_AnzVorlagen; }

  // The record; other parts read single fields directly.
  DeviceConfig m_Configdata;

 private:
  struct STemplate {
    CaptureTemplate record{};
    CString sName;
  };

  std::string sConfigPath() const { return m_sBasePath + kFileName; }
  // The byte-level Read and Write of the base, which this class's Read and Write hide.
  CSerializer& AsSerializer() { return *this; }
  // Reads the rest of the file after the record; false with the error set.
  bool ReadTemplates(bool* pbRepaired);
  bool ReadRepairedTemplate();
  bool ReadSignatureAndNames();
  bool WriteContent();
  bool VerifyWritten();
  // Defaults and the error; false.
  bool FailWithDefaults(const char* szMessage);

  MainDBProbe m_probe;
  uint8_t m_Signature = kSignature;
  uint16_t m_Version = kFileVersion;
  uint16_t m_AnzVorlagen = 0;
  std::vector<STemplate> m_Vorlagen;
  CString m_sShareSignature;
  // Stored size of the share signature with its NUL; 0 while none was ever set.
  uint32_t m_nShareSignatureSize = 0;
  CString m_sDeviceName;
  CString m_sBezFormat;
  CString m_sPublicFilenameFormat;
  std::string m_sBasePath;
  bool m_bRewrite = false;
  // The last Read found no file but a main database (error 4).
  bool m_bNotFoundBesideDB = false;
};

// The global device configuration; built on first use and never destroyed.
CDeviceConfigStorage& DeviceConfigStorage();
