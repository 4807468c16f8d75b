// Where a page image lands on its PDF page: the page box for a page format and the placement of
// the image (scaled, centred, optionally with a branding margin). Pure arithmetic, any thread.
#pragma once



// Page formats of the public interface; 0 takes the image's own size.
constexpr int kPageFormatImageSize = 0;
constexpr int kPageFormatLast = 8;

// Width and height in points of formats 1..8; false (values unchanged) for any other number.
bool GetMediaBox(int nPageFormat, double& dWidth, double& dHeight);

struct SPagePlacement
{
    double dPageWidth = 0;   // media box, points
    double dPageHeight = 0;
    double dWidth = 0;       // image drawn into this box, points
    double dHeight = 0;
    double dX = 0;
    double dY = 0;
    double dBrandUnit = 0;   // size unit of the branding line (0 without branding)
};

// Image size in whole points (pixels * 72 / dpi, at least 1 so that a tiny image never divides
// by zero). The dpi must not be 0; callers reject that first.
unsigned ImagePoints(unsigned nPixels, unsigned nDpi);

// Places an image of nImageWidthPt x nImageHeightPt points on a page of the given format (0..8):
// formats 1..8 enlarge a smaller image to the page height, shrink a larger one to fit and centre
// it; with branding a margin at the bottom is kept free for the branding line.
SPagePlacement PlaceImage(unsigned nImageWidthPt, unsigned nImageHeightPt, int nPageFormat, bool bBranding);


