/* A host program in plain C on the store functions of the flat interface: it creates a document
 * store, opens it again, works with passwords and key files, document types, tags, addresses and
 * documents, searches and fetches them (splitting the texts by the returned character counts),
 * keeps notifications and dynamic content, walks the inbound queue, keeps the cloud bookkeeping
 * and merges a copy from a second data folder, and receives an auto-fill result through its
 * callback.
 *
 *   CStoreHost <library folder> <store folder>
 *
 * The store folder must not exist yet. Prints one line per step and exits with 1 when a step does
 * not behave. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/interface/velunora.h"
#include "examples/chost/HostSteps.h"

/* Failures are reported with libDBGetLastError, the store's own error, not the core's last error. */
static HostSteps g_steps = {libDBGetLastError, "store error", 0};

static void Check(bool bOk, const char* szStep) { HostCheck(&g_steps, bOk, szStep); }

/* Passes NULL as the text, so only the store error code is compared, whatever its message says. */
static void CheckCode(int nCode, const char* szStep) { HostCheckError(&g_steps, nCode, NULL, szStep); }

/* Bytes of the first nChars UTF-8 characters of szText. */
static size_t Utf8Bytes(const char* szText, unsigned nChars) {
  size_t n = 0;
  /* Each pass takes one lead byte and then every following byte of the form 10xxxxxx, so one pass
     is one character: for "Bäckerei Müller" and 15 characters it returns 17 bytes, as ä and ü take
     two bytes each. A NUL ends the walk early, so a count past the end stops at the text's end. */
  while (nChars > 0 && szText[n] != '\0') {
    ++n;
    while ((szText[n] & 0xC0) == 0x80) ++n;
    --nChars;
  }
  return n;
}

/* Copies the next text of nChars characters from *pszCursor into szOut and moves the cursor on. */
static void NextText(const char** pszCursor, unsigned nChars, char* szOut, size_t nOutSize) {
  size_t nBytes = Utf8Bytes(*pszCursor, nChars);
  /* Cuts the copy short to leave room for the terminator, so nOutSize must be at least 1. */
  if (nBytes >= nOutSize) nBytes = nOutSize - 1;
  memcpy(szOut, *pszCursor, nBytes);
  szOut[nBytes] = '\0';
  *pszCursor += nBytes;
}

static uint8_t* DatabaseImage(const char* szStore, int* pnSize) {
  char szPath[1024];
  /* A path that does not fit into 1024 bytes yields NULL and a size of 0 rather than reading a cut
     path. */
  if (snprintf(szPath, sizeof szPath, "%s/database/MainDB.dat", szStore) >= (int)sizeof szPath) {
    *pnSize = 0;
    return NULL;
  }
  /* HostReadFile also answers NULL with a size of 0 for a missing or empty file. */
  return HostReadFile(szPath, pnSize);
}

/* Adds a document and saves the database (a change of the row saves). */
static bool AddSavedDocument(const char* szSubject) {
  /* The update differs from the add only in its date, 20260402 for 20260401. It runs only when the
     add returned a positive key. */
  const int nKey = libAddRow(0, 20260401, 1, 100, false, szSubject, "", 1, false);
  return nKey > 0 && libUpdateRow(false, (uint32_t)nKey, 0, 20260402, 1, 100, false, szSubject, "", 1, false);
}

/* ---- The auto-fill callback: its text is ours to free ---- */

static volatile int g_nAutoFillReceived = 0;
/* Holds a copy of the last result, cut to 255 bytes, because the callback's own text is freed at
   once. */
static char g_szAutoFill[256];

static int OnAutoFill(const char* szResult) {
  if (szResult != NULL) {
    snprintf(g_szAutoFill, sizeof g_szAutoFill, "%s", szResult);
    ExternDataFree((void*)szResult);
  }
  /* The release store publishes the copied text before the flag and pairs with the acquire load in
     AutoFill's wait loop. The flag is set even for a NULL result, so the wait still ends. */
  __atomic_store_n(&g_nAutoFillReceived, 1, __ATOMIC_RELEASE);
  return 1;
}

/* ---- Steps ---- */

static void CreateAndOpen(const char* szLibrary, const char* szStore) {
  Check(libInitSDK(szLibrary, 1), "start the core");
  Check(!libIsNewInstalled("", szStore), "installation test without a path");
  Check(libIsNewInstalled(szStore, szStore), "a folder without a configuration is a new installation");
  Check(libCreateDB(szStore, szStore, "Telefon", "anna", "", 5, ""), "create the store");
  Check(!libIsNewInstalled(szStore, szStore), "the created store is no new installation");
  /* Creating over the existing store must fail and leave store error 5, which the next step checks
     by its code alone. */
  Check(!libCreateDB(szStore, szStore, "Telefon", "anna", "", 5, ""), "no second store over the first");
  CheckCode(5, "  the existing store is kept");
  /* Reopens with the same texts given to libCreateDB, so the store open from here on is the one
     just created. */
  Check(libOpenDB(szStore, szStore, "Telefon", "anna", "", false, ""), "open the store again");
  Check(libOpenNotificationDB(szStore, szStore), "open the notifications alone");
}

static void PasswordsAndKeys(const char* szStore) {
  /* The texts from these store calls are released with free, unlike the ExternDataFree used for
     callback texts. */
  char* szPassword = libCreatePassword();
  Check(szPassword != NULL && strlen(szPassword) >= 8, "make a password");
  Check(libCheckPasswordStrength(szPassword) >= 100, "  it is strong enough");
  bool bOk = false;
  char* szHash = libGenHash(szPassword, &bOk);
  Check(bOk && szHash != NULL && szHash[0] != '\0', "  its hash text");
  free(szHash);
  free(szPassword);
  char* szSpecial = libValidPasswordSpecChar();
  Check(szSpecial != NULL && strlen(szSpecial) == 29, "the allowed special characters");
  free(szSpecial);
  char* szUser = libGetUser();
  Check(szUser != NULL, "the key-store user");
  free(szUser);
  Check(!libChangePassword("alt", "neu"), "a password is not changed in place");

  char szKeyFile[1024];
  snprintf(szKeyFile, sizeof szKeyFile, "%s/Host.key", szStore);
  Check(libCreateKeyFile(szKeyFile, "AAECAwQFBgc="), "write a key file");
  char* szKey = libOpenKeyFile(szKeyFile, "", &bOk);
  /* Only the first 12 characters are compared, which is the length of the key text written. */
  Check(bOk && szKey != NULL && strncmp(szKey, "AAECAwQFBgc=", 12) == 0, "  read it back");
  free(szKey);

  /* Its result is ignored; only the store error 7 it leaves behind is checked. */
  libCreateLocalKeyStorage("anna", "Geheim!2024");
  CheckCode(7, "no local key store without a lock mode");
  Check(libEncryptString(1, "Text") == NULL, "no string encryption without the integrator's key");
  CheckCode(7, "  the missing key is reported");
  /* Fixed tokens are expected: the three empty texts must give 0x0001A5A5, and a lone "a" must
     give 97. */
  Check(libGetToken("", "", "") == 0x0001A5A5u && libGetToken("a", "", "") == 97, "the token of its texts");
}

/* These keys are kept from this step for Documents, which files its first document under this type
   and address. */
static int g_nTypeVertrag = 0;
static int g_nPartner = 0;

static void TypesTagsAddresses(void) {
  g_nTypeVertrag = libAddDokuTyp("Mietvertrag");
  Check(g_nTypeVertrag > 0, "add a document type");
  int nCount = -1;
  const char* szType = libGetDokuTyp(g_nTypeVertrag, &nCount);
  Check(szType != NULL && strcmp(szType, "Mietvertrag") == 0 && nCount == 0, "  read it");
  Check(libUpdateDokuTyp(g_nTypeVertrag, "Mietverträge"), "  rename it");
  const int nTag = libAddTag("Steuer");
  Check(nTag > 0, "add a tag");
  /* The rename addresses the second tag as nTag + 1, which relies on tag keys being handed out in
     sequence. The same key is removed below. */
  Check(libAddTag("Übung") > 0 && libUpdateTag(nTag + 1, "Übungen"), "  a second tag, renamed");
  const char* szTag = libGetTag(nTag, &nCount);
  Check(szTag != NULL && strcmp(szTag, "Steuer") == 0, "  read the first");
  Check(libRemoveTag(nTag + 1), "  remove the second");

  g_nPartner = libAdressAddRow(1, "Bäckerei Müller", "", "", "DE", "80331", "München", "Hauptstraße 1",
                               "info@example.org", "", "K-4711", "", "");
  Check(g_nPartner > 0, "add an address");
  Check(libAdressAddRow(1, "Schmidt", "", "", "DE", "10115", "Berlin", "", "", "", "K-1", "", "") > 0,
        "add a second address");
  Check(libAdressUpdate((uint32_t)g_nPartner, 1, "Bäckerei Müller", "Filiale Süd", "", "DE", "80331", "München",
                        "Hauptstraße 1", "info@example.org", "", "K-4711", "", ""),
        "  change the first");
  /* Searches by the customer number alone, with the other texts empty, and exactly one address
     must match. */
  Check(libAdressSearch(0, 0, 0, "", "", "", "", "K-4711", "", "", "", "") == 1, "find it by its customer number");
  ReturnAdressRow address;
  /* The fetched row's texts come as one run of UTF-8 text. nLen gives each field's length in
     characters, not bytes. */
  char* szTexts = libAdressFetchNext(&address);
  char szName1[128], szName2[128], szSkip[128], szOrt[128];
  if (szTexts != NULL) {
    const char* szCursor = szTexts;
    /* Fields 0, 1 and 5 are kept. Fields 2 to 4 are read into szSkip only to move the cursor past
       them. */
    NextText(&szCursor, address.nLen[0], szName1, sizeof szName1);
    NextText(&szCursor, address.nLen[1], szName2, sizeof szName2);
    for (int i = 2; i < 5; ++i) NextText(&szCursor, address.nLen[i], szSkip, sizeof szSkip);
    NextText(&szCursor, address.nLen[5], szOrt, sizeof szOrt);
  }
  /* The strcmp calls are reached only when szTexts is set, so the name buffers are never read
     unfilled. */
  Check(szTexts != NULL && address.AccessKey == g_nPartner && strcmp(szName1, "Bäckerei Müller") == 0 &&
            strcmp(szName2, "Filiale Süd") == 0 && strcmp(szOrt, "München") == 0,
        "  its texts split by their lengths");
  free(szTexts);
  szTexts = libAdressFetchNext(&address);
  /* The end of the results is a NULL text with AccessKey -1. */
  Check(szTexts == NULL && address.AccessKey == -1, "  and no further one");
  szTexts = libAdressGet((uint32_t)g_nPartner, &address);
  Check(szTexts != NULL && address.Type == 1, "read the address by its key");
  free(szTexts);

  /* The upper-case prefix "SCHM" must still find at least one address; the next step expects
     Schmidt as the first hit. */
  Check(libAdressAutofill("SCHM") >= 1, "type-ahead of a name");
  ReturnAdressAutoFillRow hit;
  szTexts = libAdressFetchNextAutoFill(&hit);
  /* nNameLen bounds the compare. It works as a byte count here because "Schmidt" is plain ASCII. */
  Check(szTexts != NULL && hit.AccessKey > 0 && strncmp(szTexts, "Schmidt", hit.nNameLen) == 0, "  its first hit");
  free(szTexts);
}

/* This is the key of the first document, which the notification and cloud steps use. */
static uint32_t g_nRow = 0;

static void Documents(void) {
  /* Files the document under the address and type from the previous step. The update below moves
     its date from 20260314 to 20260315, and the fetch checks the new date. */
  g_nRow = (uint32_t)libAddRow((uint32_t)g_nPartner, 20260314, g_nTypeVertrag, 12345, true, "Miete März", "Steuer",
                               2, false);
  Check(g_nRow > 0, "add a document");
  Check(libAddRow(0, 20260101, 1, 500, false, "Strom", "", 1, false) > 0, "add a second document");
  Check(libUpdateRow(false, g_nRow, (uint32_t)g_nPartner, 20260315, g_nTypeVertrag, 12345, true, "Miete März",
                     "Steuer", 2, false),
        "  change the first");
  /* Matches on the subject text "Miete", which only one of the two documents carries. */
  Check(libSearch(0, 0, 0, 0, 0, 0, INT64_MIN, INT64_MIN, 0, 0, "Miete", "", "") == 1, "search by subject");
  ReturnDataRow row;
  char* szTexts = libFetchNext(&row);
  char szPartner[128], szPlace[128], szSubject[128], szTags[128];
  if (szTexts != NULL) {
    const char* szCursor = szTexts;
    /* The texts follow in this order: partner name, partner place, subject, tags. Each is measured
       in characters. */
    NextText(&szCursor, row.nLenPartnerName, szPartner, sizeof szPartner);
    NextText(&szCursor, row.nLenPartnerOrt, szPlace, sizeof szPlace);
    NextText(&szCursor, row.nLenBezeichnung, szSubject, sizeof szSubject);
    NextText(&szCursor, row.nLenTags, szTags, sizeof szTags);
  }
  /* The partner name comes back as the address's two names joined by a blank, and the place as
     postcode and town joined by a blank. */
  Check(szTexts != NULL && row.AccessKey == g_nRow && row.Betrag == 12345 && row.Date == 20260315 &&
            strcmp(szPartner, "Bäckerei Müller Filiale Süd") == 0 && strcmp(szPlace, "80331 München") == 0 &&
            strcmp(szSubject, "Miete März") == 0 && strcmp(szTags, "Steuer") == 0,
        "  fetch it with its texts split by their lengths");
  free(szTexts);
  /* Unlike the address fetch, the end here is a NULL text with AccessKey 0xFFFFFFFF. */
  Check(libFetchNext(&row) == NULL && row.AccessKey == 0xFFFFFFFFu, "  and no further row");
  Check(libSearchBezeichnung("Strom") == 1, "search by subject words");

  char* szFullKey = libGetFullAccessKey(g_nRow);
  Check(szFullKey != NULL && strncmp(szFullKey, "1.", 2) == 0, "the full key of the document");
  /* The row is read through the full key only when libGetFullAccessKey gave one, so a NULL is
     never passed on. */
  szTexts = szFullKey ? libGetRowFullAccessKey(szFullKey, &row) : NULL;
  Check(szTexts != NULL && row.AccessKey == g_nRow, "  reads the row");
  free(szTexts);
  free(szFullKey);
  szTexts = libGetRow(g_nRow, &row);
  Check(szTexts != NULL && row.AccessKey == g_nRow, "read the row by its key");
  free(szTexts);
  char* szFile = libGetDocFilename(g_nRow);
  Check(szFile != NULL && strstr(szFile, ".DAT") != NULL, "its container file name");
  free(szFile);

  /* A flag change stores the document's file under its new revision: without a file the row stays. */
  Check(!libUpdateFlags(g_nRow, 2, 1), "a document without its file keeps its flags");
  szTexts = libGetRow(g_nRow, &row);
  /* Revision 0 and a clear flag bit 2 show that the refused change left the row as it was. */
  Check(szTexts != NULL && row.Revision == 0 && (row.Flags & 2u) == 0, "  row unchanged");
  free(szTexts);

  /* Key 0 must be refused, with store error 4 left for the next check. */
  Check(!libDeleteRow(0), "no open document to delete");
  CheckCode(4, "  reported");

  uint32_t nDocs = 0, nPages = 0;
  /* Three pages is the sum of the 2 and the 1 given as the eighth argument of the two added rows. */
  Check(libGetDocsPages(&nDocs, &nPages) && nDocs == 2 && nPages == 3, "documents and pages");
  uint32_t nRows = 0, nDeleted = 0, nTypes = 0, nTags = 0, nAdressen = 0;
  int nWords = -1;
  /* No words were fed to the full-text index, so its word count must be 0. Both added addresses
     are counted. */
  Check(libReadDBStatistik(&nRows, &nDeleted, &nTypes, &nTags, &nAdressen, &nWords) && nRows == 2 &&
            nAdressen == 2 && nWords == 0,
        "statistics");
  StatusData status;
  Check(libGetStatus(&status, true) && status.nDocs == 2, "status");
  char* szIdent = libGetAnonymousIdent();
  Check(szIdent != NULL && szIdent[0] != '\0', "anonymous ident");
  free(szIdent);
  Check(libFulltextSearch("Miete") >= 0, "full-text search");
  char* szText = libFulltextGetTextDocument(-1);
  Check(szText != NULL, "text of the open document");
  if (szText != NULL && szText[0] != '\0') free(szText); /* an empty text is the core's */
}

static void NotificationsAndContent(void) {
  /* The note carries a title, a text and the value 7 for the first document. */
  Check(libWriteNotification(g_nRow, "Fällig", "Miete überweisen", 7), "note on a document");
  ReturnNotification note;
  char* szText = libGetNotification(g_nRow, &note);
  char szTitle[64];
  if (szText != NULL) {
    const char* szCursor = szText;
    /* The returned text is the title, nTitleLen characters long, followed directly by the note's
       text up to the terminator, so the remaining cursor is compared as a whole. */
    NextText(&szCursor, note.nTitleLen, szTitle, sizeof szTitle);
    Check(strcmp(szTitle, "Fällig") == 0 && strcmp(szCursor, "Miete überweisen") == 0 && note.nValue == 7,
          "  read it back");
  } else {
    Check(false, "  read it back");
  }
  free(szText);
  uint32_t nPosition = 0;
  int nFound = 0;
  /* nPosition is the walk's cursor and is advanced by each call. A NULL text ends the walk. */
  while ((szText = libFetchNotification(&nPosition, &note)) != NULL) {
    ++nFound;
    free(szText);
  }
  Check(nFound == 1, "  walk the notes");
  Check(libDeleteNotification(g_nRow), "  delete it");

  Check(libDynContentUpdateOrInsert(42, 1, 7, 1, 1, 0, "https://example.org/tipp", "Ein Tipp", 0, 0),
        "dynamic content for trigger 1");
  Check(libDynContentSave(), "  saved");
  ReturnDynContentItem item;
  szText = libGetDynContent(1, &item);
  /* The text is the URL followed directly by the title. nURLLen is used as a byte offset, which
     holds because the URL is ASCII. */
  Check(szText != NULL && item.nID == 42 && item.nType == 7 &&
            strncmp(szText, "https://example.org/tipp", item.nURLLen) == 0 &&
            strcmp(szText + item.nURLLen, "Ein Tipp") == 0,
        "  due at the first event");
  free(szText);
  Check(libDynContentShown(42, 0), "  shown");
}

static void InboundQueue(void) {
  const int nEntry = libInQueueAdd();
  Check(nEntry > 0, "queue an inbound document");
  ReturnInQueueRow entry;
  /* Index 1 asks for the first queued entry, and the text it returns is the entry's creator. */
  char* szCreator = libInQueueGet(1, &entry);
  Check(szCreator != NULL && entry.AccessKey == (uint32_t)nEntry, "  first entry with its creator");
  free(szCreator);
  Check(libInQueueSetRetry((uint32_t)nEntry, 3), "  retry later");
  char* szName = libInQueueOpen((uint32_t)nEntry);
  Check(szName != NULL && strstr(szName, ".DAT") != NULL, "  open it");
  free(szName);
  szName = libInQueueOpen(99999);
  Check(szName != NULL && szName[0] == '\0', "an unknown entry opens as the core's empty text, never freed");
  Check(libInQueueRemove((uint32_t)nEntry), "  remove it");
  szCreator = libInQueueGet(1, &entry);
  /* An empty queue answers NULL with AccessKey 0. */
  Check(szCreator == NULL && entry.AccessKey == 0, "  the queue is empty");
}

static void CloudBookkeeping(void) {
  Check(libSetCloudUpload("file-1", "rev-7", 1700000000u, 2), "record an upload");
  uint32_t nIdLen = 0, nTime = 0, nProvider = 0, nSaves = 0;
  char* szUpload = libGetCloudUpload(&nIdLen, &nTime, &nProvider, &nSaves);
  /* The id and the revision come back joined: nIdLen 6 is the length of "file-1", and "rev-7"
     follows it. */
  Check(szUpload != NULL && nIdLen == 6 && strcmp(szUpload, "file-1rev-7") == 0 && nProvider == 2,
        "  read it back");
  free(szUpload);
  uint32_t nKey = 0;
  char* szToLoad = libGetNextDocToLoad(&nKey);
  /* The step passes when nothing is waiting, or when a waiting document has a non-zero key. */
  Check(szToLoad == NULL || nKey != 0, "next document to download");
  free(szToLoad);
  char* szToUpload = libNextDocToUpLoad();
  /* Its result is only released and never checked. */
  free(szToUpload);
  const uint8_t aNotADocument[4] = {1, 2, 3, 4};
  /* Four bytes that are no document: both the background load and the merge must refuse them. */
  Check(!libBackgroudDocLoaded(aNotADocument, 4, g_nRow, "X.DAT", 2), "a damaged download is refused");
  Check(libMergeDB(aNotADocument, 4, "file-1", "rev-8", 2) == 0, "a copy that is no database is not merged");
}

/* A second data folder of the same store on another device: restored from the first one's image,
 * both change, and the first merges the second's copy and commits. */
static void CloudMerge(const char* szStore) {
  char szSecond[1024];
  /* The second folder is the store's path with "-tablet" appended. */
  snprintf(szSecond, sizeof szSecond, "%s-tablet", szStore);
  int nSize = 0;
  uint8_t* pImage = DatabaseImage(szStore, &nSize);
  uint32_t nState = 0, nRows = 0, nTime = 0, nUsers = 0, nDevices = 0;
  int nNutzung = 0, nDBState = 0;
  /* The first folder's database image is restored into the second folder as the device "Tablet",
     and state 4 is the answer expected. */
  Check(pImage != NULL && libReadDBInfo(pImage, nSize, "", 1, &nState, &nRows, &nTime, &nUsers, &nDevices, &nNutzung,
                                        &nDBState, szSecond, szSecond, "Tablet", "anna", 5) &&
            nState == 4,
        "restore the store into a second folder");
  free(pImage);
  /* The second folder's image is read only after this change is saved, so the copy carries
     "Wasser". */
  Check(AddSavedDocument("Wasser"), "  change it there");
  pImage = DatabaseImage(szSecond, &nSize);
  /* Documents without words: the open reports the empty full-text index (16) after loading. */
  int nCode = 0;
  /* Either success or store error 16 passes. The comma expression first fetches the code into
     nCode and then compares it. */
  Check(libOpenDB(szStore, szStore, "Telefon", "anna", "", false, "") || (libDBGetLastError(&nCode), nCode == 16),
        "back in the first folder");
  /* "Heizung" is added after the copy was taken, so the merge must keep a local change that the
     copy lacks. */
  Check(AddSavedDocument("Heizung"), "  change it here too");
  const int nMerge = pImage ? libMergeDB(pImage, nSize, "file-1", "rev-8", 2) : 0;
  free(pImage);
  Check(nMerge == 3, "merge the second folder's copy");
  /* The merge's answer, 3, is handed back to libCloseMergeDB to commit it. */
  Check(libCloseMergeDB(nMerge, true), "  commit the merge");
  Check(libSearchBezeichnung("Wasser") == 1, "  the second folder's change is here");
  Check(libSearchBezeichnung("Heizung") == 1, "  the change made here after the copy is kept");
  Check(libSetDBIsSync(), "  stamp the sync");
}

static void AutoFill(void) {
  libSetCallbackSearchAutoFillReady(OnAutoFill);
  Check(libBackgroundSchedulerStart(), "background scheduler");
  Check(libSearchAutoFill("Mie", 255), "auto-fill search");
  /* Polls for at most 500 times 10 ms, about 5 s, and stops as soon as the callback's flag is
     seen. */
  for (int i = 0; i < 500 && !__atomic_load_n(&g_nAutoFillReceived, __ATOMIC_ACQUIRE); ++i) HostSleepMillis(10);
  Check(g_nAutoFillReceived && strstr(g_szAutoFill, "Miete") != NULL, "  its result arrives through the callback");
  Check(libSearchAutoFillAbort(), "  abort");
  /* Unregistering leaves no callback pointing into this host after the step. */
  libSetCallbackSearchAutoFillReady(NULL);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <library folder> <store folder>\n", argv[0]);
    return 2;
  }
  /* The steps must run in this order: later steps use the keys g_nTypeVertrag, g_nPartner and
     g_nRow set by earlier ones, and the merge reopens the store created first. */
  CreateAndOpen(argv[1], argv[2]);
  PasswordsAndKeys(argv[2]);
  TypesTagsAddresses();
  Documents();
  NotificationsAndContent();
  InboundQueue();
  CloudBookkeeping();
  CloudMerge(argv[2]);
  AutoFill();
  /* Takes and then drops the database lock; both calls must succeed. */
  Check(libLockDB(true) && libLockDB(false), "hold and release the database");
  CoreShutdown();
  return HostFinish(&g_steps, "all steps ok");
}
