/*
 * Walks the marker segments after the start-of-image bytes up to the first frame header and
 * returns the component count it declares.
 */
#include "core/pdf/JPEGInfo.h"

int JPEGComponents(const unsigned char* pData, unsigned int nSize)
{
    if (pData == nullptr || nSize < 4 || pData[0] != 0xFF || pData[1] != 0xD8)
        return -1;
    unsigned nPos = 2;
    while (nPos + 4 <= nSize)
    {
        if (pData[nPos] != 0xFF)
            return -1;
        const unsigned char marker = pData[nPos + 1];
        if (marker == 0xFF)
        {
            ++nPos; // fill byte
            continue;
        }
        const unsigned nLength = static_cast<unsigned>(pData[nPos + 2]) << 8 | pData[nPos + 3];
        // Start-of-frame markers C0..CF, except C4 (Huffman tables), C8 (reserved), CC (arithmetic).
        const bool bFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The count is the byte 9 after the marker's 0xFF: marker (1), length (2), precision (1),
        // rows (2), columns (2).
        if (bFrame)
            return nPos + 9 < nSize && nLength >= 8 ? pData[nPos + 9] : -1;
        // A scan or image end before any frame means there is no frame header, and a length below
        // 2 would keep nPos from advancing.
        if (marker == 0xD9 || marker == 0xDA || nLength < 2)
            return -1;
        nPos += 2 + nLength;
    }
    return -1;
}
