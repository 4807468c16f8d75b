// Building a stored document from the page stack for the flat interface: the image engine builds
// it; a failure is reported in the main database's last error where the host looks for it.
#pragma once

#include <cstdint>

// pPages: null or nPageCount page numbers naming every page of the stack once. After a failure
// the main database holds 18 "BuildDokument %d Warning. PublicFolder neu angelegt" for a
// recreated public folder; for a new document (modes 0 and 3) it is read back from its file and
// holds 2 "BuildDokument %d failed. RemoveRow" (or, when that read fails, 2 "BuildDokument Load
// after BuildDokument failed failed. State unknown").
bool BuildStoredDocument(const uint32_t* pPages, int nPageCount, int nAccessKey, bool bToQueue, int nUpdateMode,
                         int nQueueEntry);
