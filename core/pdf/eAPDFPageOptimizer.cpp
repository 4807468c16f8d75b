/*
 * Keeps one record per page and turns the records into a size plan. Add fills each page's natural
 * image size, and Start sums these with fixed overheads into a factor against the target.
 * ReencodePage then walks the pages in order, starting each page's quality from the running mean
 * and giving it a target that is planned minus actually written. SetPDFSize after each page
 * supplies that actual size for the next target. SkipPage keeps the counter aligned for pages that
 * are not re-encoded.
 */
#include "core/pdf/eAPDFPageOptimizer.h"

#include <algorithm>

#include "core/foundation/Tracer.h"

CeAPDFPageOptimizer::CeAPDFPageOptimizer()
{
    SetClassName("CeAPDFPageOptimizer");
}

void CeAPDFPageOptimizer::Open(int nMaxSizeBytes, int nPages)
{
    // A non-positive size or page count leaves zero pages and no target, so Add rejects every page
    // and NeedsReencoding stays false.
    const bool bActive = nMaxSizeBytes > 0 && nPages > 0;
    m_nMaxSize = bActive ? static_cast<unsigned>(nMaxSizeBytes) : 0;
    m_nPages = bActive ? nPages : 0;
    m_nAktPage = 0;
    m_fFactor = 0;
    m_bStarted = false;
    m_nQualitySum = 0;
    m_nReencoded = 0;
    m_records.assign(static_cast<size_t>(m_nPages), SPageRecord{});
}

bool CeAPDFPageOptimizer::Add(int nPage, int nSize, int nWidth, int nHeight, int nBits, int nCompression)
{
    if (nPage < 1 || nPage > m_nPages)
        return SetLastError(eInvalidState, "Add Page:%d undvalid nPages:%d", nPage, m_nPages);
    SPageRecord& record = m_records[static_cast<size_t>(nPage - 1)];
    // A repeated Add for the same page replaces the whole earlier record, including any outcome
    // already stored.
    record = SPageRecord{};
    record.nPage = nPage;
    record.nSize = nSize;
    record.nWidth = nWidth;
    record.nHeight = nHeight;
    record.nBitPerComponent = nBits;
    record.nCompressionType = nCompression;
    return true;
}

void CeAPDFPageOptimizer::Start()
{
    m_nAktPage = 0;
    m_nQualitySum = 0;
    m_nReencoded = 0;
    long long nTotal = kFileOverhead;
    for (SPageRecord& record : m_records)
    {
        // Example: pages of 100000 and 50000 bytes give 2048+100500=102548 after page 1 and 153048
        // after page 2, each running total clamped to int.
        nTotal += kPageOverhead + record.nSize;
        record.nPDFIstSize = static_cast<int>(std::min<long long>(nTotal, INT32_MAX));
    }
    // Example: a 100000-byte target against 153048 gives (100000-10000)/153048 ≈ 0.588. A target
    // of 10000 bytes or less gives a factor of zero or below, which plans every size at zero or
    // below. nTotal is at least 2048, so there is no division by zero.
    m_fFactor = static_cast<float>((static_cast<long long>(m_nMaxSize) - kStructureReserve) / static_cast<double>(nTotal));
    // An inactive optimizer still computes a factor for the trace, but only a nonzero target marks
    // the plan as started.
    m_bStarted = m_nMaxSize != 0;
    if (m_fFactor < 1)
    {
        for (SPageRecord& record : m_records)
        {
            // With factor 0.588, a 100000-byte page is planned at about 58800 bytes and the file
            // after it at about 60298.
            record.nSollSize = static_cast<int>(record.nSize * m_fFactor);
            record.nPDFSollSize = static_cast<int>(record.nPDFIstSize * m_fFactor);
        }
        Tracer().Write(41, "CeAPDFPageOptimizer::Start Optimierung notwendig Pages:%d MaxSize:%d Size:%d Faktor:%f",
                     m_nPages, m_nMaxSize, static_cast<int>(nTotal), m_fFactor);
    }
    else
        Tracer().Write(41, "CeAPDFPageOptimizer::Start keine Optimierung Pages:%d MaxSize:%d Size:%d Faktor:%f",
                     m_nPages, m_nMaxSize, static_cast<int>(nTotal), m_fFactor);

    Tracer().Write(41, ";Page;PDFIstSize;PDFSollSize;Size;nSollSize;Width;Height;BitPerComponent;CompressionType");
    for (const SPageRecord& r : m_records)
        Tracer().Write(41, ";%d;%d;%d;%d;%d;%d;%d;%d;%d;", r.nPage, r.nPDFIstSize, r.nPDFSollSize, r.nSize,
                     r.nSollSize, r.nWidth, r.nHeight, r.nBitPerComponent, r.nCompressionType);
}

bool CeAPDFPageOptimizer::NeedsReencoding() const
{
    return m_bStarted && m_fFactor < 1 && m_nAktPage < m_nPages;
}

long long CeAPDFPageOptimizer::TargetOfAktPage() const
{
    // Precondition: the current page lies in 1..page count; SollSizeAktPage checks this before
    // calling.
    const SPageRecord& record = m_records[static_cast<size_t>(m_nAktPage - 1)];
    if (m_nAktPage == 1)
        return record.nSollSize;
    // Later pages get the planned file size after them minus the real file size after the previous
    // page, so an earlier page that came out small enlarges this budget. If SetPDFSize was never
    // called for the previous page, that size counts as 0.
    return static_cast<long long>(record.nPDFSollSize) - m_records[static_cast<size_t>(m_nAktPage - 2)].nPDFNewSize;
}

int CeAPDFPageOptimizer::NewPageQuality(bool& bLastPage)
{
    ++m_nAktPage;
    bLastPage = m_nAktPage == m_nPages;
    // Pages after the first start from the integer mean of the qualities recorded so far; for
    // example, 45 and 60 give 52.
    const int nQuality = m_nReencoded == 0 ? kFirstQuality : m_nQualitySum / m_nReencoded;
    return std::clamp(nQuality, kMinimumQuality, kMaximumQuality);
}

long long CeAPDFPageOptimizer::SollSizeAktPage()
{
    // The comma expression sets the last error and hands back a target of 0.
    if (m_nAktPage < 1 || m_nAktPage > m_nPages)
        return SetLastError(eInvalidState, "SollSizeAktPage Page:%d undvalid nPages:%d", m_nAktPage, m_nPages), 0;
    return TargetOfAktPage();
}

bool CeAPDFPageOptimizer::SetPageData(int nNewSize, int nQuality)
{
    if (m_nAktPage < 1 || m_nAktPage > m_nPages)
        return SetLastError(eInvalidState, "SetPageData Page:%d undvalid nPages:%d", m_nAktPage, m_nPages);
    SPageRecord& record = m_records[static_cast<size_t>(m_nAktPage - 1)];
    record.nNewSize = nNewSize;
    record.nQuality = nQuality;
    // Every recorded page enters the mean that seeds the next page's quality, including pages
    // forced to the minimum.
    m_nQualitySum += nQuality;
    ++m_nReencoded;
    return true;
}

bool CeAPDFPageOptimizer::ReencodePage(const Encoder& encode, std::vector<unsigned char>& out)
{
    // Runs only while the plan is started, still shrinking and pages remain, and the counter
    // advances only after this check.
    if (!NeedsReencoding())
        return SetLastError(eInvalidState, "SollSizeAktPage Page:%d undvalid nPages:%d", m_nAktPage + 1, m_nPages);
    bool bLastPage = false;
    int nQuality = NewPageQuality(bLastPage);
    const long long nTarget = SollSizeAktPage();
    if (nTarget <= 0)
        nQuality = kMinimumQuality; // the earlier pages already used this page's share

    bool bRaised = false;
    for (;;)
    {
        if (!encode(nQuality, out))
            return false;
        // With a used-up target, the first encoding at minimum quality is kept unchecked; this
        // also keeps nTarget out of the division below.
        if (nTarget <= 0)
            break;
        const long long nSize = static_cast<long long>(out.size());
        // An oversized result steps the quality down. Once the minimum is reached, an oversized
        // result falls through and is kept, since its negative distance is never 6 % or more.
        if (nSize > nTarget && nQuality > kMinimumQuality)
        {
            if (bRaised)
                break; // the first encoding over the target after a raise is kept
            nQuality = std::max(nQuality - kQualityStep, kMinimumQuality);
            continue;
        }
        // Example: target 50000 and 46000 bytes give 8 % below, so quality rises by 5 and the page
        // is encoded again. 48000 bytes gives 4 % and is kept.
        const long long nPercentBelow = (nTarget - nSize) * 100 / nTarget;
        if (nPercentBelow >= 6 && !bLastPage && nQuality < kMaximumQuality)
        {
            nQuality = std::min(nQuality + kQualityStep, kMaximumQuality);
            bRaised = true;
            continue;
        }
        break;
    }
    // The stored quality always belongs to the encoding left in out, and both it and the size
    // enter the running mean.
    return SetPageData(static_cast<int>(out.size()), nQuality);
}

void CeAPDFPageOptimizer::SkipPage()
{
    // Outside an active shrinking plan the counter stays put, so skipping does nothing then.
    if (NeedsReencoding())
        ++m_nAktPage;
}

bool CeAPDFPageOptimizer::SetPDFSize(int nFileSize)
{
    if (m_nAktPage < 1 || m_nAktPage > m_nPages)
        return SetLastError(eInvalidState, "SetPDFSize Page:%d undvalid nPages:%d", m_nAktPage, m_nPages);
    // This becomes the base that the next page's target is measured from.
    m_records[static_cast<size_t>(m_nAktPage - 1)].nPDFNewSize = nFileSize;
    return true;
}

void CeAPDFPageOptimizer::TraceResult()
{
    Tracer().Write(41, ";Page;PDFIstSize;PDFSollSize;PDFNewSize;Size;nSollSize;NewSize;Width;Height;BitPerComponent;"
                     "CompressionType;Quality");
    for (const SPageRecord& r : m_records)
        Tracer().Write(41, ";%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;", r.nPage, r.nPDFIstSize, r.nPDFSollSize,
                     r.nPDFNewSize, r.nSize, r.nSollSize, r.nNewSize, r.nWidth, r.nHeight, r.nBitPerComponent,
                     r.nCompressionType, r.nQuality);
}
