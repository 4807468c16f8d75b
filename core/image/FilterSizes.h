// Kernel sizes of the page filters, derived from the page size so that a page looks alike at every
// resolution. Pure functions of the size; any thread.
#pragma once

struct FilterSizes
{
    // Sizes for a page of nRows x nCols pixels (both positive).
    static FilterSizes ForPage(int nRows, int nCols);

    // Automatic filter: the background is estimated on a copy whose longer side is at most 800
    // pixels; element 10 and blur 101 at 800 pixels, scaled down for smaller pages.
    bool bAutoReduce;       // longer side above 800: estimate on a reduced copy
    double dAutoReduction;  // 800 / longer side, the reduction factor when bAutoReduce
    int nAutoElement;       // 0 on pages under 80 pixels, which the filter then rejects
    int nAutoBlur;

    // Text, black-and-white and second automatic filter: sizes at 4000 pixels and above, scaled by
    // the longer side below that.
    double dReferenceFactor;  // 4000 / longer side up to 4000 pixels, else 1
    int nTextBox;             // 250 at 4000 pixels
    int nSWBox;               // 400 at 4000 pixels
    int nSWThresholdC;        // 11 at 4000 pixels, at least 2
    int nSWBlock;             // odd, 51 at 4000 pixels, at least 11
    int nAuto2Box;            // 400 at 4000 pixels
};
