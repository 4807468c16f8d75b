/*
 * Computes the page box and the image placement for a PDF page in points. GetMediaBox maps formats
 * 1..8 to fixed sizes, ImagePoints turns pixels and dpi into whole points, and PlaceImage combines
 * the two. PlaceImage scales and centres the image on a fixed page, or makes the page the image's
 * own size for other formats, then optionally cuts a branding margin.
 */
#include "core/pdf/PDFPageGeometry.h"



namespace {

struct SPageSize
{
    double dWidth;
    double dHeight;
};

// Points of A4, A5, Letter and Legal, portrait then landscape, for formats 1..8.
constexpr SPageSize kPageSizes[kPageFormatLast] = {
    {595.32, 841.92}, {841.92, 595.32}, {419.55, 595.32}, {595.32, 419.55},
    {612.05, 792.06}, {792.06, 612.05}, {612.32, 1009.2}, {1009.2, 612.32},
};

// Millimetre to point, as the branding margin has always been computed.
constexpr double kPointsPerMillimetre = 2.83501;

} // namespace

bool GetMediaBox(int nPageFormat, double& dWidth, double& dHeight)
{
    if (nPageFormat < 1 || nPageFormat > kPageFormatLast)
        return false;
    dWidth = kPageSizes[nPageFormat - 1].dWidth;
    dHeight = kPageSizes[nPageFormat - 1].dHeight;
    return true;
}

unsigned ImagePoints(unsigned nPixels, unsigned nDpi)
{
    // The product is widened to 64 bits so that a large pixel count times 72 cannot overflow. For
    // example, 2480 px at 300 dpi gives 595 points.
    const unsigned nPoints = static_cast<unsigned>(static_cast<unsigned long long>(nPixels) * 72 / nDpi);
    return nPoints == 0 ? 1 : nPoints;
}

SPagePlacement PlaceImage(unsigned nImageWidthPt, unsigned nImageHeightPt, int nPageFormat, bool bBranding)
{
    SPagePlacement place;
    const double dImageWidth = nImageWidthPt;
    const double dImageHeight = nImageHeightPt;
    place.dWidth = dImageWidth;
    place.dHeight = dImageHeight;
    if (!GetMediaBox(nPageFormat, place.dPageWidth, place.dPageHeight))
    {
        // With format 0 or any unknown format the page is the image, and dX and dY stay 0.
        place.dPageWidth = dImageWidth;
        place.dPageHeight = dImageHeight;
    }
    else
    {
        // Example on A4 portrait (595.32 x 841.92) with a 500 x 400 image: it is enlarged to
        // 1052.4 x 841.92, then the width check shrinks it to 595.32 x 476.26, and dY becomes
        // 182.83.
        if (dImageWidth < place.dPageWidth && dImageHeight < place.dPageHeight)
        {
            place.dWidth = dImageWidth * place.dPageHeight / dImageHeight;
            place.dHeight = place.dPageHeight;
        }
        if (place.dPageHeight < place.dHeight)
        {
            place.dWidth = place.dWidth * place.dPageHeight / place.dHeight;
            place.dHeight = place.dPageHeight;
        }
        if (place.dWidth > place.dPageWidth)
        {
            place.dHeight = place.dHeight * place.dPageWidth / place.dWidth;
            place.dWidth = place.dPageWidth;
        }
        place.dX = (place.dPageWidth - place.dWidth) / 2;
        place.dY = (place.dPageHeight - place.dHeight) / 2;
    }
    if (!bBranding)
        return place;

    // The unit scales the margin and the branding line with the page; 884 x 1261 is the image
    // size in points the branding was laid out for.
    place.dBrandUnit = place.dPageHeight > place.dWidth ? place.dWidth / 884 : place.dHeight / 1261;
    // The margin is truncated to whole millimetres before conversion. A drawn width of 595.32
    // gives a unit of 0.673, and 16 x 0.673 = 10.77 truncates to 10 mm, or 28.35 points.
    const int nMarginMillimetres = static_cast<int>(16 * place.dBrandUnit);
    const double dMargin = nMarginMillimetres * kPointsPerMillimetre;
    // Both sides shrink by the margin. The image is raised by the margin from its centred position
    // and then re-centred horizontally.
    place.dY = dMargin + (place.dPageHeight - place.dHeight) / 2;
    place.dWidth -= dMargin;
    place.dHeight -= dMargin;
    place.dX = (place.dPageWidth - place.dWidth) / 2;
    return place;
}


