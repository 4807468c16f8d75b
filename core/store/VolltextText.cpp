// CVolltextDB: page texts in reading order, for the text export and the host's text call.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/VolltextDB.h"

namespace {

// Heap copy including the NUL, for texts the caller releases with free. The result is null when
// malloc fails.
char* MallocCopy(const std::string& sText) {
    char* p = static_cast<char*>(std::malloc(sText.size() + 1));
    if (p)
        std::memcpy(p, sText.c_str(), sText.size() + 1);
    return p;
}

// Holds a rendered text so that it is freed on every path, early returns included.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using RenderedText = std::unique_ptr<char, FreeDeleter>;

// Reads the record's first four bytes, its word count. Callers only pass records of at least 8
// bytes.
uint32_t RecordWordCount(const std::vector<uint8_t>& record) {
    uint32_t nCount = 0;
    std::memcpy(&nCount, record.data(), sizeof nCount);  // little-endian, as the record format asserts
    return nCount;
}

}  // namespace

void CVolltextDB::SetPageTextRenderer(PageTextRenderer fnRender) { m_fnRenderPage = std::move(fnRender); }

// Renders through the registered renderer, whose text the callers hand on or free as a malloc'ed
// block. Without a renderer it sets eInvalidState and returns null.
char* CVolltextDB::RenderPage(const COCRTextePageBuilder& page) {
    if (!m_fnRenderPage) {
        SetLastError(eInvalidState, "CVolltextDB no page text renderer registered");
        return nullptr;
    }
    return m_fnRenderPage(page, *this);
}

char* CVolltextDB::GetTextDocumentPage(const uint8_t* pRecord, uint32_t nSize) {
    COCRTextePageBuilder page(m_pEnv);
    if (!page.LoadDocumentPage(pRecord, nSize)) {
        SetLastError(page);
        return nullptr;
    }
    return RenderPage(page);
}

// Reads the page file from the scan-stack folder unless the hook reports a stored document open.
// -1 joins all pages; other negative numbers set eInvalidData.
char* CVolltextDB::GetText(int nPage) {
    if (nPage == -1)
        return GetTextAllPages();
    const char* szFolder = !m_hooks.fnIsEditingScanStack || m_hooks.fnIsEditingScanStack() ? "/scannedPages"
                                                                                              : "/aktDokuPages";
    std::string sPath;
    if (nPage < 0) {
        SetLastError(eInvalidData, "GetText Seite %d ungueltig", nPage);
        return nullptr;
    }
    if (!PageFilePath(szFolder, static_cast<uint32_t>(nPage), sPath))
        return nullptr;
    Tracer().Write(41, "COCRTextePageBuilder::GetText %s", sPath.c_str());
    COCRTextePageBuilder page(m_pEnv);
    if (!page.ReadPageFile(sPath.c_str())) {
        SetLastError(page);
        return nullptr;
    }
    return RenderPage(page);
}

// Renders pages 1 to the hook's page count through GetText and skips pages that give no text. The
// separator depends only on the page number: if pages 1 and 3 have text and page 2 has none, the
// result is "one\r\n\r\nthree".
char* CVolltextDB::GetTextAllPages() {
    const uint32_t nPages = m_hooks.fnPages ? m_hooks.fnPages() : 0;
    if (nPages == 0) {
        SetLastError(eNotFound, "GetText Dokument hat keine Seiten");
        return nullptr;
    }
    std::string sText;
    bool bAnyText = false;
    for (uint32_t n = 1; n <= nPages; ++n) {
        RenderedText pPage(GetText(static_cast<int>(n)));
        if (!pPage) {
            Tracer().Write(41, "GetText Seite:%u hat keinen Text", n);
            continue;
        }
        if (n > 1)
            sText += "\r\n\r\n";
        sText += pPage.get();
        bAnyText = true;
    }
    return bAnyText ? MallocCopy(sText) : nullptr;
}

// Fetching page 0 gets the current page. With a serializer, the text is written without its NUL
// and a malloc'ed empty string is returned. A page that cannot be rendered gives null either way.
char* CVolltextDB::GetTextDocument(int nPage, CSerializer* pSerializer, int nMaxSize, int nMaxPages,
                                   int* pnPagesRead, bool* pbAllRead) {
    if (nPage == -1)
        return GetTextDocumentPages(pSerializer, nMaxSize, nMaxPages, pnPagesRead, pbAllRead);
    std::vector<uint8_t> record;
    if (!m_hooks.fnAktPageText || !m_hooks.fnAktPageText(0, record)) {
        SetLastError(eInvalidState, "GetTextDocument GetAktPageTextData failed");
        return nullptr;
    }
    RenderedText pText(GetTextDocumentPage(record.data(), static_cast<uint32_t>(record.size())));
    if (!pText || !pSerializer)
        return pText.release();
    if (!pSerializer->Write(pText.get(), static_cast<uint32_t>(std::strlen(pText.get())))) {
        SetLastError(*pSerializer);
        return nullptr;
    }
    return MallocCopy("");
}

// Remembers the current page first, because fetching a page makes it current. An empty record is
// skipped but still counts as fetched. An 8-byte record with word count 0 adds only its separator;
// so does a record that cannot be rendered, which also sets the error.
char* CVolltextDB::GetTextDocumentPages(CSerializer* pSerializer, int nMaxSize, int nMaxPages, int* pnPagesRead,
                                        bool* pbAllRead) {
    const uint32_t nRememberedPage = m_hooks.fnAktPage ? m_hooks.fnAktPage() : 0;
    const uint32_t nPages = m_hooks.fnAktDocumentPages ? m_hooks.fnAktDocumentPages() : 0;
    std::string sText;
    bool bAdded = false;
    bool bFailed = false;
    uint32_t nLastFetched = 0;
    std::vector<uint8_t> record;
    for (uint32_t n = 1; n <= nPages; ++n) {
        record.clear();
        if (!m_hooks.fnAktPageText || !m_hooks.fnAktPageText(n, record)) {
            SetLastError(eInvalidState, "GetTextDocument GetAktPageTextData Seite %u failed", n);
            bFailed = true;
            break;
        }
        nLastFetched = n;
        const size_t nSize = record.size();
        if (nSize == 0)
            continue;
        if (nSize < 8) {
            SetLastError(eInvalidData, "GetTextDocument Seite %u ungueltig. Size:%zu 8 erwartet", n, nSize);
            bFailed = true;
            break;
        }
        RenderedText pPage;
        if (nSize == 8) {
            if (RecordWordCount(record) != 0) {
                SetLastError(eInvalidData, "GetTextDocument Seite %u ungueltig. Anz:%u 0 erwartet", n,
                             RecordWordCount(record));
                bFailed = true;
                break;
            }
        } else {
            pPage.reset(GetTextDocumentPage(record.data(), static_cast<uint32_t>(nSize)));
            if (!pPage)
                SetLastError(eInvalidData, "GetTextDocument Seite %u ungueltig. Anz:%u 0 erwartet", n,
                             RecordWordCount(record));
        }
        std::string sPage = n > 1 ? "\n\n" : "";
        if (pPage)
            sPage += pPage.get();
        if (pSerializer) {
            if (!pSerializer->Write(sPage.data(), static_cast<uint32_t>(sPage.size()))) {
                SetLastError(*pSerializer);
                bFailed = true;
                break;
            }
        } else {
            sText += sPage;
        }
        // Page 1 counts as added only if it has text or is an empty 8-byte page. Every later page
        // counts through its separator.
        bAdded = bAdded || n > 1 || pPage || nSize == 8;
        // sText stays empty when writing to a serializer, so there only nMaxPages can end the
        // loop. With nMaxPages 2 and five pages, the loop stops after page 2: pnPagesRead gets 2
        // and pbAllRead false.
        const bool bSizeReached = nMaxSize > 0 && sText.size() >= static_cast<size_t>(nMaxSize);
        const bool bPagesReached = nMaxPages > 0 && n >= static_cast<uint32_t>(nMaxPages);
        if (bSizeReached || bPagesReached)
            break;
    }
    // Also runs after a failure. The remembered page is fetched again only if there was one and it
    // is no longer the current page.
    if (m_hooks.fnAktPage && nRememberedPage != 0 && m_hooks.fnAktPage() != nRememberedPage) {
        std::vector<uint8_t> scratch;
        if (m_hooks.fnAktPageText)
            (void)m_hooks.fnAktPageText(nRememberedPage, scratch);  // fetching a page makes it current
    }
    if (pnPagesRead)
        *pnPagesRead = static_cast<int>(nLastFetched);
    // With no pages, both values are 0, so pbAllRead is true.
    if (pbAllRead)
        *pbAllRead = nLastFetched == nPages;
    if (bFailed)
        return nullptr;
    if (pSerializer)
        return MallocCopy("");
    return bAdded ? MallocCopy(sText) : nullptr;
}
