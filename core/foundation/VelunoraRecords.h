/* The plain records the flat interface hands to a host, shared with the core's modules that fill
 * them. Hosts read them through core/interface/velunora.h, which includes this header; the core's
 * own modules include it directly, so none of them reaches up into the interface.
 *
 * Plain C: compiles as C99 and as C++. */
#ifndef VELUNORA_RECORDS_H
#define VELUNORA_RECORDS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define VELUNORA_STATIC_ASSERT static_assert
#else
#define VELUNORA_STATIC_ASSERT _Static_assert
#endif

/* ---- Records passed by value or through pointers ---- */

/* A capture template of the host, stored and returned without being read. */
typedef struct CaptureTemplate {
  uint8_t Data[24];
} CaptureTemplate;

/* One document row; its texts (partner name, partner place, subject, tags) follow back to back in
 * the text block handed out with it. Lengths count characters. */
typedef struct ReturnDataRow {
  uint32_t AccessKey; /* 0xFFFFFFFF: no further row */
  uint32_t Created;
  uint32_t AccessKeyPartner;
  uint32_t Date; /* YYYYMMDD */
  uint16_t DokuTyp;
  uint8_t reserved1[6];
  int64_t Betrag; /* cents */
  uint32_t Flags;
  uint16_t nLenBezeichnung;
  uint16_t nLenPartnerName;
  uint16_t nLenPartnerOrt;
  uint16_t nLenTags;
  uint32_t ChangeTime;
  uint16_t Revision;
  uint8_t reserved2[6];
} ReturnDataRow;

/* One address; its twelve texts follow in the text block in the order of the lengths: Name1,
 * Name2, Name3, Land, PLZ, Ort, Strasse, Email, Telefon, KundenNr, Bankverbindung, Website. */
typedef struct ReturnAdressRow {
  int32_t AccessKey; /* 0 the own address, -1 no row */
  uint16_t Type;
  uint16_t Padding;
  uint32_t Created;
  uint16_t nLen[12];
} ReturnAdressRow;

/* State of one page analysis, handed to DataAnalyzerReadyCallback. */
typedef struct ReturnAnalyzeData {
  uint64_t Reserved0[3];
  uint16_t nLenInvoiceId;
  uint16_t nLenReference;
  uint16_t nLenPartner;
  uint16_t nLenMessage;
  uint16_t nPage;
  uint16_t nPagesRead;
  int16_t nLevelAmount;
  int16_t nLevelInvoiceId;
  int16_t nLevelDate;
  uint16_t nAddressSource;
  int32_t nTemplateResult;
  int32_t nState;
  uint8_t Reserved52[4];
} ReturnAnalyzeData;

/* One auto-fill hit: the natural C layout (8 bytes). */
typedef struct ReturnAdressAutoFillRow {
  int32_t AccessKey; /* -1 at the end */
  uint16_t nNameLen;
} ReturnAdressAutoFillRow;

VELUNORA_STATIC_ASSERT(sizeof(CaptureTemplate) == 24, "CaptureTemplate size");
VELUNORA_STATIC_ASSERT(sizeof(ReturnDataRow) == 56, "ReturnDataRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, DokuTyp) == 16, "ReturnDataRow.DokuTyp");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Betrag) == 24, "ReturnDataRow.Betrag");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Flags) == 32, "ReturnDataRow.Flags");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, nLenBezeichnung) == 36, "ReturnDataRow.nLenBezeichnung");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, ChangeTime) == 44, "ReturnDataRow.ChangeTime");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Revision) == 48, "ReturnDataRow.Revision");
VELUNORA_STATIC_ASSERT(sizeof(ReturnAdressRow) == 36, "ReturnAdressRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, Type) == 4, "ReturnAdressRow.Type");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, Created) == 8, "ReturnAdressRow.Created");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, nLen) == 12, "ReturnAdressRow.nLen");
VELUNORA_STATIC_ASSERT(sizeof(ReturnAnalyzeData) == 56, "ReturnAnalyzeData size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nLenInvoiceId) == 24, "ReturnAnalyzeData.nLenInvoiceId");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nPage) == 32, "ReturnAnalyzeData.nPage");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nLevelAmount) == 36, "ReturnAnalyzeData.nLevelAmount");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nAddressSource) == 42, "ReturnAnalyzeData.nAddressSource");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nTemplateResult) == 44, "ReturnAnalyzeData.nTemplateResult");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nState) == 48, "ReturnAnalyzeData.nState");
VELUNORA_STATIC_ASSERT(sizeof(ReturnAdressAutoFillRow) == 8, "ReturnAdressAutoFillRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressAutoFillRow, nNameLen) == 4, "ReturnAdressAutoFillRow.nNameLen");

/* The store's status (40 bytes); libGetStatus zeroes it first. */
typedef struct StatusData {
  uint32_t LastSync;
  uint32_t LastSyncUpdate;
  uint32_t nkBDocuments;
  uint32_t nkBThumbnails;
  uint32_t nkBVolltexteDB;
  uint32_t nkBDB;
  uint32_t LastCreated; /* created time of the last row */
  uint32_t nDocs;       /* rows minus deleted rows */
  uint16_t nDocFiles;
  uint16_t nThumbnailFiles;
  int16_t nDocsToLoad;
  int16_t nDocsToUpload;
} StatusData;

/* One inbound-queue entry (20 bytes); the creator text (user, then device) comes with it. */
typedef struct ReturnInQueueRow {
  uint32_t AccessKey; /* 0: no such entry */
  uint32_t Added;
  uint32_t Opened;
  uint32_t Retry;
  int32_t nUserLen; /* characters of the user part of the creator text */
} ReturnInQueueRow;

/* One entry of a change-history listing (20 bytes); its text is the creator's user and device names,
 * then the entry's readable changes. */
typedef struct ReturnHistoryRow {
  uint32_t Time; /* 0 marks the end of the list */
  uint16_t ObjectType; /* 0 document pages, 1 document values, 2 address, 3 inbound queue, 4 tag, 5 type, 6 user, 7 device */
  uint16_t ChangeType; /* 0 added, 1 changed, 2 removed */
  uint32_t Sequenz;
  uint32_t AccessKey;
  uint16_t nUserLen;   /* characters of the user name at the start of the text */
  uint16_t nDeviceLen; /* characters of the device name behind it */
} ReturnHistoryRow;

/* One document for a history provider (32 bytes); its texts follow back to back: subject, tags,
 * document type name, partner ("Name1 Name2 Name3, Strasse, PLZ Ort"). The field at offset 4 is the
 * partner's address key (0 without partner); the record ends with two reserved bytes (0). */
typedef struct ReturnHistoryProvidorRow {
  uint32_t AccessKey;
  uint32_t AccessKeyPartner;
  uint32_t Date; /* YYYYMMDD */
  uint32_t Created;
  uint32_t ChangeTime;
  uint16_t Pages;
  uint16_t nLenBezeichnung;
  uint16_t nLenTags;
  uint16_t nLenDokuTyp;
  uint16_t nLenPartner; /* 0 without partner */
  uint16_t Reserved;
} ReturnHistoryProvidorRow;

/* One notification (12 bytes); its text is the title followed by the message. */
typedef struct ReturnNotification {
  uint32_t nAccessKey; /* 0xFFFFFFFF when there is none */
  uint32_t nValue;
  uint32_t nTitleLen; /* characters of the title at the start of the text */
} ReturnNotification;

/* One dynamic-content item (8 bytes); its text is the URL followed by the content text. */
typedef struct ReturnDynContentItem {
  uint32_t nID;
  uint16_t nType;
  uint16_t nURLLen; /* characters of the URL at the start of the text */
} ReturnDynContentItem;

VELUNORA_STATIC_ASSERT(sizeof(StatusData) == 40, "StatusData size");
VELUNORA_STATIC_ASSERT(offsetof(StatusData, nkBVolltexteDB) == 16, "StatusData.nkBVolltexteDB");
VELUNORA_STATIC_ASSERT(offsetof(StatusData, nDocFiles) == 32, "StatusData.nDocFiles");
VELUNORA_STATIC_ASSERT(offsetof(StatusData, nDocsToUpload) == 38, "StatusData.nDocsToUpload");
VELUNORA_STATIC_ASSERT(sizeof(ReturnInQueueRow) == 20, "ReturnInQueueRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnInQueueRow, nUserLen) == 16, "ReturnInQueueRow.nUserLen");
VELUNORA_STATIC_ASSERT(sizeof(ReturnNotification) == 12, "ReturnNotification size");
VELUNORA_STATIC_ASSERT(sizeof(ReturnDynContentItem) == 8, "ReturnDynContentItem size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDynContentItem, nURLLen) == 6, "ReturnDynContentItem.nURLLen");

#undef VELUNORA_STATIC_ASSERT
#ifdef __cplusplus
}
#endif
#endif /* VELUNORA_RECORDS_H */
