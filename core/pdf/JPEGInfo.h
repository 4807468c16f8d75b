// The number of colour components a JPEG declares in its frame header. Pure, any thread.
#pragma once

// 1, 3 or 4 as the frame header says; -1 when the data has no readable frame header.
int JPEGComponents(const unsigned char* pData, unsigned int nSize);
