// Fitting encoded page images into a box for display: decode, scale with bilinear interpolation,
// encode as JPEG of quality 100. Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CErrorHandler;

// True when an image of nCols x nRows exceeds a limit; a limit of 0 takes no part.
bool NeedsScaling(int nCols, int nRows, int nMaxWidth, int nMaxHeight);

// Decodes src (any format the image codec reads, channels as stored) and, when it exceeds the
// limits, scales it by the larger of the two ratios (each side rounded up) and encodes it as JPEG;
// otherwise jpeg receives the source bytes unchanged. *pnCols and *pnRows get the decoded size.
// Failures are recorded in errors: 7 "ReadPage imdecode failed. Size: %d", 1 for a codec
// exception, 1 "StoreToMemory imencode failed".
bool ScaleEncodedToJPEG(std::span<const uint8_t> src, int nMaxWidth, int nMaxHeight, std::vector<uint8_t>& jpeg,
                        int* pnCols, int* pnRows, CErrorHandler& errors);
