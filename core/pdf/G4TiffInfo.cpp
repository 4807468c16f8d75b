/*
 * Opens the TIFF from memory with libtiff and accepts it only as a single-strip CCITT Group 4
 * image; it reports the strip's offset and size after checking that the strip lies inside the
 * given bytes.
 */
#include "core/pdf/G4TiffInfo.h"

#include "core/pdf/TiffMemoryStream.h"

bool ReadG4TiffInfo(const unsigned char* pData, unsigned int nSize, SG4TiffInfo& info)
{
    // Eight bytes is the size of a TIFF header: byte order, magic number and first directory
    // offset.
    if (pData == nullptr || nSize < 8)
        return false;
    CTiffMemoryStream stream(std::span<const uint8_t>(pData, nSize));
    TiffHandle tiff = stream.Open("memory", "rm");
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
    // The offset is checked first so the subtraction cannot wrap: with nSize 1000 and offset 900,
    // a count of 200 exceeds the remaining 100 and is rejected. An empty strip is rejected too.
    if (pOffsets[0] > nSize || pCounts[0] > nSize - pOffsets[0] || pCounts[0] == 0)
        return false;
    // Both casts fit, since the checks keep offset and count at or below nSize.
    info.nStripOffset = static_cast<unsigned>(pOffsets[0]);
    info.nStripSize = static_cast<unsigned>(pCounts[0]);
    info.bBlackIsZero = nPhotometric == PHOTOMETRIC_MINISBLACK;
    return true;
}
