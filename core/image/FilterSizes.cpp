#include "core/image/FilterSizes.h"

#include <algorithm>

FilterSizes FilterSizes::ForPage(int nRows, int nCols)
{
    FilterSizes sizes;
    const int nLonger = std::max(nRows, nCols);

    sizes.bAutoReduce = nRows > 800 || nCols > 800;
    sizes.dAutoReduction = 800.0 / nLonger;
    const double dAutoFactor = sizes.bAutoReduce ? 1.0 : sizes.dAutoReduction;
    sizes.nAutoElement = static_cast<int>(10 / dAutoFactor);
    sizes.nAutoBlur = static_cast<int>(101 / dAutoFactor);

    // Divided as a quotient of quotients on purpose: at 480 pixels 250 / (4000 / 480) lies just
    // below 30 and gives 29, which the stored looks of existing pages depend on.
    const double x = (nRows <= 4000 && nCols <= 4000) ? 4000.0 / nLonger : 1.0;
    sizes.dReferenceFactor = x;
    sizes.nTextBox = static_cast<int>(250 / x);
    sizes.nSWBox = static_cast<int>(400 / x);
    sizes.nSWThresholdC = std::max(static_cast<int>(11 / x), 2);
    sizes.nSWBlock = std::max(static_cast<int>(51 / x) | 1, 11);
    sizes.nAuto2Box = static_cast<int>(400 / x);
    return sizes;
}
