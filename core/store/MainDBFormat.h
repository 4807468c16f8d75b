// Layout constants of "MainDB.dat", shared by the main database's reader, writer and tests.
// The container (type 0) carries, in this order: header, u32 row count, history block (10005
// and above), rows, subjects, tags, "Signature1", tag combinations, users, devices, inbound
// queue, address block, "Signature2", document types (10003 and above).
#pragma once

#include <cstdint>

namespace MainDBFormat {

constexpr uint32_t kFirstVersion = 10000;
constexpr uint32_t kVersion = 10007;                  // written by every save
constexpr uint32_t kLastVersionWithoutDokuTypes = 10002;
constexpr uint32_t kLastVersionWithoutHistory = 10004;
constexpr char kSignature1[] = "Signature1";
constexpr char kSignature2[] = "Signature2";
constexpr uint32_t kSignatureSize = 10;

constexpr char kDatabaseFolder[] = "/database";
constexpr char kFileName[] = "/database/MainDB.dat";
constexpr char kDocumentFolder[] = "/dokumentes";
constexpr char kUploadFolder[] = "/cloudUploadCache";
constexpr char kQueueFolder[] = "/queueCloudUploadCache";
constexpr char kStampFolder[] = "/docStamps";

// The suffix that makes a device name unique: "§§" in UTF-8, then a decimal number.
constexpr char kUniqueDeviceSuffix[] = "\xC2\xA7\xC2\xA7";

// Creator value of rows, queue entries and history entries.
constexpr uint32_t nUserDevice(uint32_t nUser, uint32_t nDevice) { return nUser << 16 | nDevice; }

}  // namespace MainDBFormat
