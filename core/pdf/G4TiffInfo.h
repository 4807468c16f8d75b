// What the PDF writer needs of a CCITT Group 4 TIFF held in memory: where its single strip of
// coded data lies and whether black is coded as zero. Read through libtiff; any thread.
#pragma once

struct SG4TiffInfo
{
    unsigned nStripOffset = 0;
    unsigned nStripSize = 0;
    bool bBlackIsZero = false; // photometric interpretation 1
};

// False for data that is not a G4 TIFF with one strip inside the given bytes.
bool ReadG4TiffInfo(const unsigned char* pData, unsigned int nSize, SG4TiffInfo& info);
