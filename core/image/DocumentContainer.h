// A stored document: one container file (type 2) whose single chunk is a blob with every page's
// encoded image and recognised text. CDocumentContainer builds the blob from page files and page
// text files, writes it, opens it from a file or from memory, walks its pages with a cursor, hands
// out page images and texts, writes the pages as PDF or JPEG files and unpacks them into the page
// folder of the image engine.
//
// Blob layout (little-endian): u32 version 100, u32 document type (1 native PDF in page 1, 0
// scanned pages), u32 page count, u32 pages held, then per page a 32-byte page header, the image
// bytes, (4 - text size % 4) % 4 zero bytes, the text bytes, (4 - image size % 4) % 4 zero bytes.
//
// Blobs come from files and other devices: every open checks that each page header, image and
// text lies inside the blob and that the back links agree, so page access never leaves it; a
// damaged blob is error 7 and leaves the container empty.
//
// Pointers handed out point into the blob and stay valid until the next AddPage, Open,
// OpenMemory, Copy or Free. One thread at a time (the image engine's under its image lock).
#pragma once

#include <cstdint>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/image/ColorMode.h"

class CEnv;
class CImageManager;
class CPDFPageWriter;
class CStoredDocumentLink;

struct _DocumentContainerPageHeader {
  uint32_t nPreviousHeader = 0;  // blob offset of the previous page's header (0 for page 1)
  uint32_t m_nImageSize = 0;
  uint32_t m_nTextSize = 0;
  int32_t nColorMode = 0;  // 2 black-and-white G4 TIFF, 6 native PDF, others JPEG
  uint16_t Page = 0;
  uint16_t m_Cols = 0;
  uint16_t m_Rows = 0;
  uint16_t m_DPIx = 0;
  uint16_t m_DPIy = 0;
  uint16_t nTextGap = 0;   // zero bytes behind the text: (4 - image size % 4) % 4
  uint16_t nImageGap = 0;  // zero bytes between image and text: (4 - text size % 4) % 4
  uint16_t nReserved = 0;
};
static_assert(sizeof(_DocumentContainerPageHeader) == 32);

class CDocumentContainer : public CErrorHandler {
 public:
  static constexpr uint32_t kVersion = 100;
  static constexpr uint32_t kBlobHeaderSize = 16;
  static constexpr uint32_t kPageHeaderSize = 32;

  // pEnv: file access (null: the real environment); must outlive the container.
  explicit CDocumentContainer(CEnv* pEnv = nullptr);
  ~CDocumentContainer() override;
  CDocumentContainer(const CDocumentContainer&) = delete;
  CDocumentContainer& operator=(const CDocumentContainer&) = delete;

  uint32_t nAccessKey() const { return m_nAccessKey; }
  // enDocumentType of the document; held also while no blob is.
  int AktDocFormat() const { return static_cast<int>(m_nDocType); }
  void SetAktDocFormat(int nFormat) { m_nDocType = static_cast<uint32_t>(nFormat); }
  uint32_t nPages() const { return m_nPages; }
  uint32_t nPagesInContainer() const { return static_cast<uint32_t>(m_aPageOffsets.size()); }
  uint32_t nAktPage() const { return m_nAktPage; }
  uint16_t nAktCols() const { return m_AktPageHeader.m_Cols; }
  uint16_t nAktRows() const { return m_AktPageHeader.m_Rows; }
  bool IsEmpty() const { return m_data.empty(); }
  const std::vector<uint8_t>& Blob() const { return m_data; }

  // Appends a page: the page file's edited version (else its original) and the page text record.
  // Either path may be null or empty (a native document's text-only page).
  bool AddPage(const char* szPageFile, const char* szTextFile);
  // Writes the blob as container type 2 through path + ".TMP".
  bool WriteToFile(const char* szPath);
  // True when the container file holds pages; a missing file sets *pbMissing without an error.
  bool Open(uint32_t nAccessKey, const char* szPath, bool* pbMissing);
  // The same from a container file image in memory (copied).
  bool OpenMemory(uint32_t nAccessKey, const uint8_t* pData, uint32_t nSize);
  bool Copy(const CDocumentContainer& other);
  // Releases the blob; bKeepIdentity keeps access key and document type.
  void Free(bool bKeepIdentity);

  // Pointers into the blob and a copy of the page header; the cursor stays.
  bool GetPageData(uint32_t nPage, const uint8_t** ppImage, const uint8_t** ppText,
                   _DocumentContainerPageHeader* pHeader);
  // Moves the cursor to the page and hands out its image.
  bool GetPage(uint32_t nPage, const uint8_t** ppImage, uint32_t* pnSize, int* pnWidth, int* pnHeight);
  // Moves the cursor to the page and hands out its text record (size 0 when none).
  bool GetPageText(uint32_t nPage, const uint8_t** ppText, uint32_t* pnSize);
  // Width and height; the resolution only for black-and-white pages, else 0.
  bool GetPageSize(uint32_t nPage, int* pnWidth, int* pnHeight, int* pnDPI);
  // True when the cursor's page is black-and-white and the bytes are TIFF data.
  bool IsAktPageFaxGroup4(const uint8_t* pData, uint32_t nSize) const;

  // A native PDF document is written unchanged to szPath (a password is error 8); pWriter is not
  // used and may be null. Scanned pages go page by page to the writer, which the caller opened for
  // the document's pages; the result is the writer's ClosePDF. A page without image, or in a mode
  // that holds none, is error 7 and abandons the writer.
  bool WritePDF(const char* szPath, const char* szPassword, CPDFPageWriter* pWriter);
  // Writes the pages as JPEG files: one page to szPath, more to szPath cut before its last "." plus
  // "_<page>.jpg".
  bool WriteJPG(const char* szPath);
  // Puts the document's page texts into the full-text index in place of its words there: removes
  // the key's words, adds every page text, saves the index. Error 7 without a document or when the
  // index cannot be saved. The cursor stands on page 1 afterwards.
  bool ReplaceVolltextData(CStoredDocumentLink& link);
  // Unpacks every page into the engine's page folder as page file, thumbnail and page text file;
  // bTextOnly restores the page texts alone.
  bool StoreToDir(CImageManager& engine, bool bTextOnly);

 private:
  // Checks the whole blob and records its page header offsets; error 7 for a damaged blob.
  bool IndexPages(const char* szOperation);
  bool CheckPage(uint32_t nPage, const char* szOperation, bool bText);
  _DocumentContainerPageHeader HeaderAt(uint32_t nOffset) const;
  void MoveCursor(uint32_t nPage);
  const uint8_t* ImageOf(uint32_t nOffset) const { return m_data.data() + nOffset + kPageHeaderSize; }
  const uint8_t* TextOf(uint32_t nOffset, const _DocumentContainerPageHeader& header) const {
    return ImageOf(nOffset) + header.m_nImageSize + header.nImageGap;
  }
  bool WriteNativePDF(const char* szPath, const char* szPassword);
  bool WritePageFileForDir(CImageManager& engine, uint32_t nPage);
  bool WritePageText(CImageManager& engine, uint32_t nPage);
  void Release(bool bKeepIdentity);

  CEnv* m_pEnv;
  uint32_t m_nAccessKey = 0;
  uint32_t m_nDocType = eDocumentTypeScan;
  uint32_t m_nPages = 0;
  std::vector<uint8_t> m_data;
  std::vector<uint32_t> m_aPageOffsets;  // blob offset of each page header
  uint32_t m_nAktPage = 0;
  _DocumentContainerPageHeader m_AktPageHeader;
};
