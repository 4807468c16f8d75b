// What the image engine needs of the document store while it edits pages: the change history of
// the stored document being edited and whether a document is the user's own. The store registers
// its implementation with CImageManager::SetStoreLink at start-up; until then no history entry is
// opened, page changes are not logged and every document counts as the user's own.
#pragma once

#include <cstdint>

class CImageStoreLink {
 public:
  // Kinds of a page change in the history (the numbers are stored).
  enum enDocuFileChangeType : int32_t {
    eSeiteHinzu = 0,
    eSeiteGeloescht = 1,
    eSeiteVerschoben = 2,  // nParameter: the target page
    eSeiteGefiltert = 3,
    eQueueDokument = 4,
  };

  virtual ~CImageStoreLink() = default;

  // Opens the history entry of an update of the stored document nAccessKey, to which the page
  // changes of the editing run are appended; false when the store could not open it.
  virtual bool NewDocuFileHistory(uint32_t nAccessKey) = 0;

  // Appends one page change to the history entry being built; errors stay in the store.
  virtual void AddDocuFileInfo(enDocuFileChangeType changeType, uint32_t nPage, uint32_t nParameter) = 0;
  // True when the document was last changed by the current user and device.
  virtual bool OwnDocument(uint32_t nAccessKey) = 0;
};
