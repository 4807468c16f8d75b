// Plans the JPEG size of every page of a PDF with a target file size and picks each page's JPEG
// quality while the pages are written, so that pages that came out small leave room for later
// ones. Owned by one CeAPDFWriter; used on its thread only.
#pragma once

#include <functional>
#include <vector>

#include "core/foundation/ErrorHandler.h"

class CeAPDFPageOptimizer : public CErrorHandler
{
public:
    CeAPDFPageOptimizer();

    // Active with a target of nMaxSizeBytes for nPages pages (records cleared, not yet planned);
    // nMaxSizeBytes 0 makes it inactive.
    void Open(int nMaxSizeBytes, int nPages);

    // Registers page nPage (1-based). Outside 1..page count: last error 8, nothing recorded.
    bool Add(int nPage, int nSize, int nWidth, int nHeight, int nBits, int nCompression);

    // Plans the pages: factor = (target - 10000) / natural size; below 1 every page gets its
    // share. Traces the plan.
    void Start();

    bool IsActive() const { return m_nMaxSize != 0; }
    float Factor() const { return m_fFactor; }
    // Whether the next page's JPEG must be re-encoded: planned, factor below 1, pages left.
    bool NeedsReencoding() const;

    // Encodes the page's picture with a JPEG quality into out; false when encoding failed.
    using Encoder = std::function<bool(int nQuality, std::vector<unsigned char>& out)>;
    // Chooses the next page's quality: starting at 45 (later pages: the mean so far), lower in
    // steps of 5 down to 10 while too large, higher in steps of 5 up to 100 while more than 5 %
    // below the target (never on the last page); a page whose target is already used up gets 10.
    // The chosen encoding is left in out. False when the encoder fails.
    bool ReencodePage(const Encoder& encode, std::vector<unsigned char>& out);

    // The steps of ReencodePage: advance to the next page and give the quality to try first (the
    // mean of the qualities so far, 45 for the first), telling whether it is the last page; the
    // current page's target image size (what the plan leaves it after the pages before); record the
    // page's outcome. Outside the plan: last error 8.
    int NewPageQuality(bool& bLastPage);
    long long SollSizeAktPage();
    bool SetPageData(int nNewSize, int nQuality);

    // Moves past a page that is not re-encoded (not a JPEG), so later pages keep their own plan.
    void SkipPage();

    // The file size after the current page was written. Outside the plan: last error 8.
    bool SetPDFSize(int nFileSize);

    // The complete table of plan and outcome, traced when the file is closed.
    void TraceResult();

    static constexpr int kFirstQuality = 45;
    static constexpr int kMinimumQuality = 10;
    static constexpr int kMaximumQuality = 100;
    static constexpr int kQualityStep = 5;
    static constexpr int kFileOverhead = 2048;
    static constexpr int kPageOverhead = 500;
    // Bytes kept back from the target for the file's structure.
    static constexpr int kStructureReserve = 10000;

    struct SPageRecord
    {
        int nPage = 0;
        int nSize = 0;
        int nWidth = 0;
        int nHeight = 0;
        int nBitPerComponent = 0;
        int nCompressionType = 0;
        int nPDFIstSize = 0;  // natural file size up to and including this page
        int nPDFSollSize = 0; // planned file size after this page
        int nSollSize = 0;    // planned image size of this page
        int nNewSize = 0;
        int nQuality = 0;
        int nPDFNewSize = 0;  // actual file size after this page
    };
    const std::vector<SPageRecord>& Records() const { return m_records; }

private:
    long long TargetOfAktPage() const;

    int m_nPages = 0;
    int m_nAktPage = 0;
    unsigned int m_nMaxSize = 0;
    float m_fFactor = 0;
    bool m_bStarted = false;
    int m_nQualitySum = 0;
    int m_nReencoded = 0; // pages whose quality entered the sum
    std::vector<SPageRecord> m_records;
};
