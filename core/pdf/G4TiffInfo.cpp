#include "core/pdf/G4TiffInfo.h"

#include <cstring>
#include <memory>

#include <tiffio.h>

namespace {

// A read-only view of the bytes for libtiff's client interface.
struct SMemory
{
    const unsigned char* pData;
    toff_t nSize;
    toff_t nPos;
};

tmsize_t ReadProc(thandle_t h, void* pOut, tmsize_t n)
{
    auto* m = static_cast<SMemory*>(h);
    const toff_t nLeft = m->nPos < m->nSize ? m->nSize - m->nPos : 0;
    const toff_t nCopy = static_cast<toff_t>(n) < nLeft ? static_cast<toff_t>(n) : nLeft;
    std::memcpy(pOut, m->pData + m->nPos, nCopy);
    m->nPos += nCopy;
    return static_cast<tmsize_t>(nCopy);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SeekProc(thandle_t h, toff_t nOffset, int nWhence)
{
    auto* m = static_cast<SMemory*>(h);
    const toff_t nBase = nWhence == SEEK_CUR ? m->nPos : nWhence == SEEK_END ? m->nSize : 0;
    m->nPos = nBase + nOffset;
    return m->nPos;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t h)
{
    return static_cast<SMemory*>(h)->nSize;
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t)
{
}

struct STiffCloser
{
    void operator()(TIFF* p) const { TIFFClose(p); }
};

struct SOptionsFree
{
    void operator()(TIFFOpenOptions* p) const { TIFFOpenOptionsFree(p); }
};

// Messages of libtiff are dropped (they would go to stderr); the caller reports the failure.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

bool ReadG4TiffInfo(const unsigned char* pData, unsigned int nSize, SG4TiffInfo& info)
{
    if (pData == nullptr || nSize < 8)
        return false;
    SMemory memory{pData, nSize, 0};
    std::unique_ptr<TIFFOpenOptions, SOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    std::unique_ptr<TIFF, STiffCloser> tiff(TIFFClientOpenExt("memory", "rm", &memory, ReadProc, WriteProc, SeekProc,
                                                              CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
    if (!tiff)
        return false;
    uint16_t nCompression = 0;
    uint16_t nPhotometric = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &nCompression) != 1 || nCompression != COMPRESSION_CCITTFAX4 ||
        TIFFNumberOfStrips(tiff.get()) != 1)
        return false;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PHOTOMETRIC, &nPhotometric);
    uint64_t* pOffsets = nullptr;
    uint64_t* pCounts = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &pOffsets) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &pCounts) != 1 || pOffsets == nullptr || pCounts == nullptr)
        return false;
    if (pOffsets[0] > nSize || pCounts[0] > nSize - pOffsets[0] || pCounts[0] == 0)
        return false;
    info.nStripOffset = static_cast<unsigned>(pOffsets[0]);
    info.nStripSize = static_cast<unsigned>(pCounts[0]);
    info.bBlackIsZero = nPhotometric == PHOTOMETRIC_MINISBLACK;
    return true;
}
