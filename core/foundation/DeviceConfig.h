// The 64-byte device configuration record of "ConfigData.DAT", stored as is (little-endian) and
// passed as is across the flat interface. A plain value type.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/foundation/VelunoraRecords.h"  // CaptureTemplate: a capture template of the host, stored unread

struct DeviceConfig {
  uint8_t AppDataSD = 0;  // 1 when the data folder differs from the application folder
  uint8_t Reserved1 = 0;
  uint16_t DokumenteLocalApp = 1;     // stored documents live in the local document folder
  uint16_t DokumenteLocalPublic = 0;  // a public PDF copy of each stored document is written
  uint16_t Reserved6 = 0;
  uint16_t SyncMode = 0;  // cloud synchronisation mode (0 = none)
  uint16_t Reserved10 = 0;
  uint32_t SyncTimeIntervall = 3600;  // stored for the host only
  uint8_t bUploadNurBeiWLAN = 1;      // stored for the host only
  uint8_t bOCRAktiv = 1;              // text recognition of pages is on
  uint16_t Reserved18 = 0;
  uint8_t bAutoCapture = 1;  // the host's automatic-capture setting
  uint8_t Reserved21 = 0;
  uint16_t JPG_Quality = 50;    // JPEG quality of page files and thumbnails
  uint16_t StampWidth = 300;    // thumbnail width, valid 100..800
  uint16_t StampHeight = 432;   // thumbnail height, valid 100..800
  uint16_t MaxResultSet = 500;  // maximum number of search results
  uint8_t EinfuegenModus = 1;   // where a new page goes in the page stack
  uint8_t CameraAPI = 0;        // stored for the host only
  uint8_t Reserved32[3] = {};
  uint8_t Log = 0;            // stored for the host only
  uint8_t PasswordStore = 5;  // password-store mode of the key store (5 = no encryption)
  uint8_t Reserved37 = 0;
  uint16_t LockTimeout = 0;  // stored for the host only
  uint16_t AppVersion = 0;   // version of the library that last wrote the file
  uint8_t LockMode = 0;      // needed (with PasswordStore 5) to create a local key store
  uint8_t Reserved43[5] = {};
  uint32_t PublicPageFormat = 0;  // page format number (0..8) of the public PDF copy
  uint32_t Reserved52 = 0;
  uint32_t Reserved56 = 0xFFFFFFFF;  // stored unchanged
  uint32_t OCRColorMode = 0;         // colour mode of the page image handed out for text recognition
};

static_assert(std::endian::native == std::endian::little, "DeviceConfig is stored in host byte order");
static_assert(sizeof(DeviceConfig) == 64);
static_assert(offsetof(DeviceConfig, SyncTimeIntervall) == 12);
static_assert(offsetof(DeviceConfig, JPG_Quality) == 22);
static_assert(offsetof(DeviceConfig, MaxResultSet) == 28);
static_assert(offsetof(DeviceConfig, Log) == 35);
static_assert(offsetof(DeviceConfig, AppVersion) == 40);
static_assert(offsetof(DeviceConfig, LockMode) == 42);
static_assert(offsetof(DeviceConfig, PublicPageFormat) == 48);
static_assert(offsetof(DeviceConfig, Reserved56) == 56);
static_assert(offsetof(DeviceConfig, OCRColorMode) == 60);

