// Fitting encoded page images into a box for display: decode, scale with bilinear interpolation,
// encode as JPEG of quality 100. Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

class CErrorHandler;

// True when an image of nCols x nRows exceeds a limit; a limit of 0 takes no part.
bool NeedsScaling(int nCols, int nRows, int nMaxWidth, int nMaxHeight);

// The size an image of nCols x nRows is scaled to for the limits (0 = no limit; at least one set):
// both sides divided by the larger of the percentages columns x 100 / nMaxWidth and
// rows x 100 / nMaxHeight and rounded up, computed exactly, so the limiting side comes out at its
// limit and never one pixel over (461 x 300 into 360 gives 360 x 235). Every scaling of the
// current-image output takes its size from here.
cv::Size ScaledSize(int nCols, int nRows, int nMaxWidth, int nMaxHeight);

// Decodes src (through CImageDecoder, channels as stored) and, when it exceeds the
// limits, scales it by the larger of the two ratios (each side rounded up) and encodes it as JPEG;
// otherwise jpeg receives the source bytes unchanged. *pnCols and *pnRows get the decoded size.
// Failures are recorded in errors: 7 "ReadPage imdecode failed. Size: %d", the decoder's refusals
// (ReportDecodeFailure, "AktImageJPGScaled imdecode"), 1 "StoreToMemory imencode failed".
bool ScaleEncodedToJPEG(std::span<const uint8_t> src, int nMaxWidth, int nMaxHeight, std::vector<uint8_t>& jpeg,
                        int* pnCols, int* pnRows, CErrorHandler& errors);
