// Building, writing, opening and walking the blob of a stored document.
#include "core/image/DocumentContainer.h"

#include <bit>
#include <cstring>
#include <memory>

#include "core/foundation/Env.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/image/ScannedPageContainer.h"

// Builds a stored document's blob page by page, writes it through the serializer, reads it back
// from a file or memory image, and walks its pages. AddPage appends a page header, image and text
// at the blob's end and keeps m_aPageOffsets, the two page counts in the blob header and the
// cursor in step. Open and OpenMemory replace the blob and run IndexPages, which bounds every page
// before recording its offset; Copy takes another container's blob and index as they are. Page
// access goes through CheckPage and the recorded offsets, and GetPage and GetPageText also move
// the cursor, whose cached header m_AktPageHeader answers later questions about the current page.
static_assert(std::endian::native == std::endian::little, "the blob is read and written in place");

namespace {

// A text record starting with this four-byte value carries a 12-byte prefix that AddPage strips;
// for PDF documents bytes 8 to 11 of that prefix give the page's columns and rows.
constexpr uint32_t kTextFileMarker = 0xFFFFFFFF;
constexpr uint32_t kTextFileHeaderSize = 12;

// Zero bytes needed to pad a size up to a multiple of 4: 0 gives 0, 5 gives 3, 6 gives 2, 7 gives
// 1; the result is always 0 to 3, which IndexPages checks each stored gap against.
uint16_t GapFor(uint32_t nSize) { return static_cast<uint16_t>((4 - nSize % 4) % 4); }

// Reads through memcpy so a byte pointer at any offset can be read without alignment or aliasing
// assumptions; byte order is fixed by the static assertion above.
uint32_t U32At(const uint8_t* p) {
  uint32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

// The caller must have sized data to at least nOffset + 4; there is no bounds check here.
void PutU32(std::vector<uint8_t>& data, size_t nOffset, uint32_t nValue) {
  std::memcpy(data.data() + nOffset, &nValue, sizeof nValue);
}

}  // namespace

// A null environment falls back to CEnv::Default(), and every later file access goes through
// m_pEnv without a null check.
CDocumentContainer::CDocumentContainer(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) {
  SetClassName("CDocumentContainer");
}

CDocumentContainer::~CDocumentContainer() = default;

// Empties the blob, its page index and the cursor; shrink_to_fit gives the blob's storage back
// instead of keeping its capacity. With bKeepIdentity the access key and document type survive, so
// AddPage can rebuild a blob for the same document.
void CDocumentContainer::Release(bool bKeepIdentity) {
  Tracer().Write(41, "CDocumentContainer::Free m_nAccessKey:%d, bBearbeiten:%d", m_nAccessKey, bKeepIdentity);
  m_data.clear();
  m_data.shrink_to_fit();
  m_aPageOffsets.clear();
  m_nPages = 0;
  m_nAktPage = 0;
  m_AktPageHeader = {};
  if (!bKeepIdentity) {
    m_nAccessKey = 0;
    m_nDocType = eDocumentTypeScan;
  }
}

void CDocumentContainer::Free(bool bKeepIdentity) { Release(bKeepIdentity); }

// Copies the 32 header bytes out instead of casting, so no caller holds a struct pointer into the
// byte buffer; nOffset must leave kPageHeaderSize bytes inside m_data, which AddPage and
// IndexPages ensure for every recorded offset.
_DocumentContainerPageHeader CDocumentContainer::HeaderAt(uint32_t nOffset) const {
  _DocumentContainerPageHeader header;
  std::memcpy(&header, m_data.data() + nOffset, kPageHeaderSize);
  return header;
}

// ---------------------------------------------------------------------------------------------
// Building

bool CDocumentContainer::AddPage(const char* szPageFile, const char* szTextFile) {
  // The header starts zeroed by its member initialisers, so a page without a page file keeps
  // sizes, colour mode and dimensions at 0 unless the PDF branch or the text prefix sets them.
  _DocumentContainerPageHeader header;
  std::vector<uint8_t> image;
  std::vector<uint8_t> text;
  const bool bPageFile = szPageFile != nullptr && *szPageFile != '\0';
  if (bPageFile) {
    CScannedPageContainer page(m_pEnv);
    if (!page.ReadPageFile(szPageFile)) return false;
    const _ImageScanedPageFileHeader& h = page.m_ImageScanedPageFileHeader;
    // A page file of native PDF type switches the whole document to PDF, which changes the blob
    // header's type word below and how the writers treat the document.
    if (h.m_FileType == ePageFileNativePDF) m_nDocType = eDocumentTypePDF;
    // A non-zero second size marks an edited version stored after the original data; e.g. with a
    // 1000-byte original the read starts at PageFileFormat::kHeaderSize + 1000.
    const bool bEdited = h.m_nSizePageData2 != 0;
    if (bEdited && !page.Seek(static_cast<long>(PageFileFormat::kHeaderSize + h.m_nSizePageData)))
      return SetLastError(eFailed, "AddPage m_FileType:%d, m_nSizePageData:%d, m_nSizePageData2:%d", h.m_FileType,
                          h.m_nSizePageData, h.m_nSizePageData2);
    // Exactly one version is taken: the edited one when present, else the original from the page
    // file's current position.
    image.resize(bEdited ? h.m_nSizePageData2 : h.m_nSizePageData);
    if (!page.Read(image.data(), image.size())) {
      Tracer().Write(41, "CDocumentContainer::AddPage %s Filesize:%d nPages:%d", szPageFile, int(image.size()),
                     m_nPages);
      return SetLastError(eFailed, "AddPage fread Page %d failed", m_nPages + 1);
    }
    page.Close();
    header.nColorMode = h.m_ColorMode;
    header.m_Cols = h.nWidth;
    header.m_Rows = h.nHeight;
    header.m_DPIx = h.nDPIx;
    header.m_DPIy = h.nDPIy;
  } else if (m_nDocType == eDocumentTypePDF) {
    // A text-only page of a PDF document is marked native so the writers and StoreToDir treat it
    // like the document's other pages.
    header.nColorMode = eColorModeNativePDF;
  }
  if (szTextFile != nullptr && *szTextFile != '\0') {
    // A named text file that cannot be read aborts the page before anything is appended, so the
    // blob and its counts stay as they were.
    if (m_pEnv->ReadFileToBytes(szTextFile, &text) != kEnvOk)
      return SetLastError(eFailed, "AddPage fread Textfile %d failed", m_nPages + 1);
    // The prefix is recognised only when the record is longer than 12 bytes and starts with the
    // marker; a record of exactly 12 bytes is kept whole.
    if (text.size() > kTextFileHeaderSize && U32At(text.data()) == kTextFileMarker) {
      if (m_nDocType == eDocumentTypePDF) {
        // For PDF documents the prefix is where the page's width and height come from, copied as
        // two 16-bit values from bytes 8 and 10.
        std::memcpy(&header.m_Cols, text.data() + 8, 2);
        std::memcpy(&header.m_Rows, text.data() + 10, 2);
      }
      text.erase(text.begin(), text.begin() + kTextFileHeaderSize);
    }
  }
  header.m_nImageSize = static_cast<uint32_t>(image.size());
  header.m_nTextSize = static_cast<uint32_t>(text.size());
  // The image gap pads by the text size and the text gap by the image size; their sum rounds both
  // sizes up, so every page length and offset stays a multiple of 4. E.g. image 5 and text 7 give
  // gaps 1 and 3 and a page of 32 + 5 + 7 + 1 + 3 = 48 bytes.
  header.nImageGap = GapFor(header.m_nTextSize);
  header.nTextGap = GapFor(header.m_nImageSize);

  // Summed in 64 bits so that large sizes cannot wrap before the limit check.
  const uint64_t nPageBytes =
      uint64_t{kPageHeaderSize} + image.size() + text.size() + header.nImageGap + header.nTextGap;
  // A new blob's first page goes right after the 16-byte blob header; later pages go at the
  // current end.
  const uint64_t nOffset = m_data.empty() ? kBlobHeaderSize : m_data.size();
  // Offsets are stored as 32-bit values, so a page that would end past UINT32_MAX is refused
  // before any allocation.
  if (nOffset + nPageBytes > UINT32_MAX) return SetLastError(eOutOfMemory, "AddPage malloc/realloc failed");
  try {
    // The blob header is written only when the blob is created: version, document type and zero
    // counts.
    if (m_data.empty()) {
      m_data.assign(kBlobHeaderSize, 0);
      PutU32(m_data, 0, kVersion);
      PutU32(m_data, 4, m_nDocType == eDocumentTypePDF ? 1 : 0);
      m_aPageOffsets.clear();
      m_nPages = 0;
    }
    // New bytes are zero-filled, which gives the gap bytes their zeros.
    m_data.resize(nOffset + nPageBytes, 0);
  } catch (const std::bad_alloc&) {
    return SetLastError(eOutOfMemory, "AddPage malloc/realloc failed");
  }
  // Back link to the previous page's header offset, 0 for page 1; IndexPages requires these links
  // to chain when the blob is opened again.
  header.nPreviousHeader = m_aPageOffsets.empty() ? 0 : m_aPageOffsets.back();
  ++m_nPages;
  header.Page = static_cast<uint16_t>(m_nPages);
  m_aPageOffsets.push_back(static_cast<uint32_t>(nOffset));
  // The type word is rewritten on every page because a later page file can switch the document to
  // PDF after the header was created; both counts then equal the pages appended.
  PutU32(m_data, 4, m_nDocType == eDocumentTypePDF ? 1 : 0);
  PutU32(m_data, 8, m_nPages);
  PutU32(m_data, 12, m_nPages);
  Tracer().Write(41,
                 "CDocumentContainer::AddPage %s Filesize:%d nPages:%d, nImageSize:%d, m_nImageSizePadding:%d, "
                 "nTextSize:%d",
                 bPageFile ? szPageFile : "", int(m_data.size()), m_nPages, header.m_nImageSize, header.nTextGap,
                 header.m_nTextSize);
  // The header goes in only after counting, so its Page field and back link are final.
  std::memcpy(m_data.data() + nOffset, &header, kPageHeaderSize);
  const uint32_t nPageOffset = static_cast<uint32_t>(nOffset);
  if (!image.empty()) std::memcpy(m_data.data() + nPageOffset + kPageHeaderSize, image.data(), image.size());
  // TextOf places the text after the image and its image gap, using the header just filled in.
  if (!text.empty()) std::memcpy(const_cast<uint8_t*>(TextOf(nPageOffset, header)), text.data(), text.size());
  // The cursor is set to page 1, not to the page just added.
  MoveCursor(1);
  return true;
}

// The whole blob goes to the serializer as one encrypted chunk of the document-container kind; on
// a write failure the writer is aborted instead of closed.
bool CDocumentContainer::WriteToFile(const char* szPath) {
  CSerializer writer(szPath, true, m_pEnv);
  writer.SetClassName("CDocumentContainer");
  if (!writer.WriteBlobEncrypted(m_data.data(), m_data.size(), CSerializer::eDocumentContainer)) {
    writer.Abort();
    return SetLastError(eFailed, "WriteBlobEncrypted failed %s Size:%d", szPath, int(m_data.size()));
  }
  if (!writer.Close(true)) return SetLastError(writer);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Opening

bool CDocumentContainer::IndexPages(const char* szOperation) {
  // Every size comes from outside: bound each page inside the blob before anything points into it.
  if (m_data.size() < kBlobHeaderSize) {
    // A blob shorter than its header cannot be read: the container is emptied, identity included,
    // before reporting.
    Release(false);
    return SetLastError(eInvalidData, "%s Container beschaedigt. Size:%d", szOperation, 0);
  }
  // The size fits 32 bits because both opens receive it from the serializer as a uint32_t.
  const uint32_t nSize = static_cast<uint32_t>(m_data.size());
  // Type and declared page count come straight from the header; the pages-held word decides how
  // many page records are walked.
  m_nDocType = U32At(m_data.data() + 4);
  m_nPages = U32At(m_data.data() + 8);
  const uint32_t nHeld = U32At(m_data.data() + 12);
  // A 64-bit offset so that a huge size field in a damaged header cannot wrap past the end check.
  uint64_t nOffset = kBlobHeaderSize;
  uint32_t nPrevious = 0;
  m_aPageOffsets.clear();
  for (uint32_t n = 0; n < nHeld; ++n) {
    // The walk stops at the first page whose header would not fit.
    if (nOffset + kPageHeaderSize > nSize) break;
    const _DocumentContainerPageHeader header = HeaderAt(static_cast<uint32_t>(nOffset));
    const uint64_t nEnd = nOffset + kPageHeaderSize + uint64_t{header.m_nImageSize} + header.m_nTextSize +
                          header.nImageGap + header.nTextGap;
    // It also stops at gaps above the 0 to 3 that GapFor produces, at data running past the blob,
    // or at a back link not naming the previous header; earlier pages stay recorded.
    if (header.nImageGap > 3 || header.nTextGap > 3 || nEnd > nSize || header.nPreviousHeader != nPrevious) break;
    m_aPageOffsets.push_back(static_cast<uint32_t>(nOffset));
    nPrevious = static_cast<uint32_t>(nOffset);
    nOffset = nEnd;
  }
  // An early stop leaves fewer offsets than pages held, and more pages held than counted is also
  // refused; e.g. held 3 with page 2's image running past the end records 1 and fails, so only a
  // blob whose pages are all valid is kept.
  if (m_aPageOffsets.size() != nHeld || nHeld > m_nPages) {
    // Taken before Release clears the offsets, so the report still shows how many pages were
    // valid.
    const uint32_t nGood = static_cast<uint32_t>(m_aPageOffsets.size());
    Release(false);
    return SetLastError(eInvalidData, "%s Container beschaedigt. Size:%d, Pages:%d, nPagesInContainer:%d, gueltig:%d",
                        szOperation, int(nSize), m_nPages, nHeld, nGood);
  }
  // With zero pages held the cursor stays at 0, since MoveCursor ignores page 1 when no page is
  // recorded.
  MoveCursor(1);
  return true;
}

bool CDocumentContainer::Open(uint32_t nAccessKey, const char* szPath, bool* pbMissing) {
  Release(false);
  // The key is set after Release so that it survives and errors and traces can name it.
  m_nAccessKey = nAccessKey;
  if (pbMissing) *pbMissing = false;
  CSerializer reader(szPath, false, m_pEnv);
  bool bMissing = false;
  // A missing file is reported only through *pbMissing, without setting an error; any other open
  // failure takes the reader's error.
  if (!reader.OpenReadCheckExists(&bMissing)) {
    Tracer().Write(3, "Open %d OpenReadCheckExists failed. Datei in der Cloud?", nAccessKey);
    if (pbMissing) *pbMissing = bMissing;
    if (!bMissing) SetLastError(reader);
    return false;
  }
  uint8_t* pBlob = nullptr;
  uint32_t nBlob = 0;
  // Two errors are set in turn: the reader's own, then one carrying the access key.
  if (!reader.ReadBlobEncrypted(&pBlob, &nBlob, CSerializer::eDocumentContainer)) {
    SetLastError(reader);
    return SetLastError(eFailed, "Open %d ReadBlobEncrypted failed", nAccessKey);
  }
  // The blob from the serializer is released with free on every path after being copied into
  // m_data.
  std::unique_ptr<uint8_t, decltype(&free)> blob(pBlob, &free);
  reader.Close();
  m_data.assign(pBlob, pBlob + nBlob);
  if (!IndexPages("Open")) return false;
  Tracer().Write(41, "CDocumentContainer::Open Filesize:%d nPages:%d, nPagesInContainer:%d, nVersion:%d", int(nBlob),
                 m_nPages, nPagesInContainer(), U32At(m_data.data()));
  // Success needs at least one page: a well-formed blob holding none returns false without an
  // error being set.
  return nPagesInContainer() != 0;
}

bool CDocumentContainer::OpenMemory(uint32_t nAccessKey, const uint8_t* pData, uint32_t nSize) {
  Release(false);
  m_nAccessKey = nAccessKey;
  CSerializer reader(nullptr, false, m_pEnv);
  uint8_t* pBlob = nullptr;
  uint32_t nBlob = 0;
  // Unlike Open there is no missing state: a null pointer or any read failure is an error.
  if (pData == nullptr || !reader.OpenRead(pData, nSize) ||
      !reader.ReadBlobEncrypted(&pBlob, &nBlob, CSerializer::eDocumentContainer)) {
    SetLastError(reader);
    return SetLastError(eFailed, "OpenMemory %d ReadBlobEncrypted failed", nAccessKey);
  }
  std::unique_ptr<uint8_t, decltype(&free)> blob(pBlob, &free);
  m_data.assign(pBlob, pBlob + nBlob);
  if (!IndexPages("OpenMemory")) return false;
  Tracer().Write(41, "CDocumentContainer::OpenMemory Size:%d nPages:%d, nPagesInContainer:%d, DocType:%d, nVersion:%d",
                 int(nBlob), m_nPages, nPagesInContainer(), m_nDocType, U32At(m_data.data()));
  return nPagesInContainer() != 0;
}

// Does not run IndexPages; the other container's offsets and counts are taken as they are, and the
// cursor's header is read again from this copy.
bool CDocumentContainer::Copy(const CDocumentContainer& other) {
  Release(false);
  m_nAccessKey = other.m_nAccessKey;
  // Both refusals come after Release, so a failed copy leaves this container empty but carrying
  // the other's access key.
  if (other.m_data.empty()) return SetLastError(eInvalidData, "CDocumentContainer::Copy AllocSize==0 AccessKey:%d", m_nAccessKey);
  if (m_nAccessKey == 0) return SetLastError(eInvalidData, "CDocumentContainer::Copy AccessKey==0");
  m_data = other.m_data;
  m_nDocType = other.m_nDocType;
  m_nPages = other.m_nPages;
  m_aPageOffsets = other.m_aPageOffsets;
  MoveCursor(1);
  Tracer().Write(41, "CDocumentContainer::Copy nPages:%d, nPagesInContainer:%d, nVersion:%d", m_nPages,
                 nPagesInContainer(), U32At(m_data.data()));
  return nPagesInContainer() != 0;
}

// ---------------------------------------------------------------------------------------------
// Page access

void CDocumentContainer::MoveCursor(uint32_t nPage) {
  // Out-of-range pages, including 0 and any page when none is recorded, leave the cursor and its
  // cached header unchanged.
  if (nPage == 0 || nPage > m_aPageOffsets.size()) return;
  m_nAktPage = nPage;
  m_AktPageHeader = HeaderAt(m_aPageOffsets[nPage - 1]);
}

// Accepts pages 1 to nPagesInContainer(); bText changes the messages and adds the empty-blob
// check. With no pages, page 1 fails the upper bound and page 0 the zero check.
bool CDocumentContainer::CheckPage(uint32_t nPage, const char* szOperation, bool bText) {
  if (bText && m_data.empty()) return SetLastError(eInvalidData, "GetPageText m_data == NULL");
  if (nPage > nPagesInContainer()) {
    if (bText) return SetLastError(eInvalidData, "GetPageText Page:%d > Pages:%d", nPage, nPagesInContainer());
    return SetLastError(eInvalidData, "%s AccessKey:%d Page:%d > Pages:%d", szOperation, m_nAccessKey, nPage,
                        nPagesInContainer());
  }
  if (nPage == 0) {
    if (bText) return SetLastError(eInvalidData, "GetPageText Page:%d <= 0", nPage);
    return SetLastError(eInvalidData, "%s AccessKey:%d Page:%d <= 0, Pages:%d", szOperation, m_nAccessKey, nPage,
                        nPagesInContainer());
  }
  return true;
}

// Reads the header from the blob instead of the cursor's cached one, so any page can be inspected
// without moving the cursor; null output pointers are skipped.
bool CDocumentContainer::GetPageData(uint32_t nPage, const uint8_t** ppImage, const uint8_t** ppText,
                                     _DocumentContainerPageHeader* pHeader) {
  if (!CheckPage(nPage, "GetPage", false)) return false;
  const uint32_t nOffset = m_aPageOffsets[nPage - 1];
  const _DocumentContainerPageHeader header = HeaderAt(nOffset);
  if (ppImage) *ppImage = ImageOf(nOffset);
  if (ppText) *ppText = TextOf(nOffset, header);
  if (pHeader) *pHeader = header;
  return true;
}

// ppImage and pnSize must not be null; the size and dimensions come from the header cached by
// MoveCursor.
bool CDocumentContainer::GetPage(uint32_t nPage, const uint8_t** ppImage, uint32_t* pnSize, int* pnWidth,
                                 int* pnHeight) {
  Tracer().Write(41, "CDocumentContainer::GetPage %d", nPage);
  if (!CheckPage(nPage, "GetPage", false)) return false;
  MoveCursor(nPage);
  *ppImage = ImageOf(m_aPageOffsets[nPage - 1]);
  *pnSize = m_AktPageHeader.m_nImageSize;
  if (pnWidth) *pnWidth = m_AktPageHeader.m_Cols;
  if (pnHeight) *pnHeight = m_AktPageHeader.m_Rows;
  Tracer().Write(41, "CDocumentContainer::GetPage %d Size:%d", nPage, *pnSize);
  return true;
}

// ppText and pnSize must not be null; the text position is derived from the cached header's image
// size and image gap.
bool CDocumentContainer::GetPageText(uint32_t nPage, const uint8_t** ppText, uint32_t* pnSize) {
  Tracer().Write(41, "CDocumentContainer::GetPageText nPage:%d, nAktPage:%d, nPagesInContainer:%d", nPage,
                 m_nAktPage, nPagesInContainer());
  if (!CheckPage(nPage, "GetPageText", true)) return false;
  MoveCursor(nPage);
  *ppText = TextOf(m_aPageOffsets[nPage - 1], m_AktPageHeader);
  *pnSize = m_AktPageHeader.m_nTextSize;
  Tracer().Write(41, "CDocumentContainer::GetPageText %d Size:%d", nPage, *pnSize);
  return true;
}

// pnWidth and pnHeight must not be null; only the DPI pointer is optional, and it receives the
// horizontal resolution of black-and-white pages only.
bool CDocumentContainer::GetPageSize(uint32_t nPage, int* pnWidth, int* pnHeight, int* pnDPI) {
  _DocumentContainerPageHeader header;
  if (!GetPageData(nPage, nullptr, nullptr, &header)) return false;
  *pnWidth = header.m_Cols;
  *pnHeight = header.m_Rows;
  if (pnDPI) *pnDPI = header.nColorMode == eColorModeBlackWhite ? header.m_DPIx : 0;
  return true;
}

// Checks only the cursor's colour mode and the TIFF byte-order mark "II" or "MM"; pData is not
// tied to the cursor's page.
bool CDocumentContainer::IsAktPageFaxGroup4(const uint8_t* pData, uint32_t nSize) const {
  return m_AktPageHeader.nColorMode == eColorModeBlackWhite && pData != nullptr && nSize >= 2 &&
         ((pData[0] == 'I' && pData[1] == 'I') || (pData[0] == 'M' && pData[1] == 'M'));
}
