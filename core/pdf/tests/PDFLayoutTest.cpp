/*
 * Checks the page geometry and text-layer sizing used when scanned images become PDF pages. It
 * covers the pixel-to-point conversion, placing an image on a page of its own size or on a fixed
 * format, the branding margin, the media-box table, and the font size a text-layer word gets from
 * its glyph extent. Each test calls a free function directly and compares the result with
 * hand-worked numbers, so a change in rounding or formula shows up as a numeric mismatch.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/pdf/PDFPageGeometry.h"
#include "core/pdf/TextLayerMetrics.h"

TEST(PDFPageGeometryTest, PlacesA4ScanOnItsOwnSizeAndOnA4)
{
    // The expected values match 72 points per inch cut to whole points: 2480 * 72 / 300 = 595.2
    // gives 595, and 3508 * 72 / 300 = 841.92 gives 841.
    const unsigned nWidth = ImagePoints(2480, 300);
    const unsigned nHeight = ImagePoints(3508, 300);
    EXPECT_EQ(nWidth, 595u);
    EXPECT_EQ(nHeight, 841u);

    const SPagePlacement own = PlaceImage(nWidth, nHeight, 0, false);
    EXPECT_DOUBLE_EQ(own.dPageWidth, 595);
    EXPECT_DOUBLE_EQ(own.dPageHeight, 841);
    EXPECT_DOUBLE_EQ(own.dWidth, 595);
    EXPECT_DOUBLE_EQ(own.dX, 0);

    // Smaller than A4 on both sides: enlarged to the page height, then narrowed to the width.
    const SPagePlacement a4 = PlaceImage(nWidth, nHeight, 1, false);
    // Fitting the height, 841.92 / 841, would make the width 595.65, which is too wide. The scale
    // therefore becomes 595.32 / 595, giving a height of about 841.45 and a vertical offset of
    // (841.92 - 841.45) / 2 = 0.23.
    EXPECT_DOUBLE_EQ(a4.dWidth, 595.32);
    EXPECT_NEAR(a4.dHeight, 841.45, 0.01);
    EXPECT_NEAR(a4.dX, 0, 1e-9);
    EXPECT_NEAR(a4.dY, 0.23, 0.01);
}

TEST(PDFPageGeometryTest, ShrinksLargeImageAndCentresIt)
{
    const SPagePlacement place = PlaceImage(2000, 1000, 1, false); // wider than A4 portrait
    // The width limits the scale: 595.32 / 2000 turns the 1000-pixel height into 297.66, and the
    // height left over is split evenly above and below the image.
    EXPECT_DOUBLE_EQ(place.dWidth, 595.32);
    EXPECT_NEAR(place.dHeight, 297.66, 1e-9);
    EXPECT_NEAR(place.dY, (841.92 - 297.66) / 2, 1e-9);
}

TEST(PDFPageGeometryTest, TinyImageNeverHasZeroPoints)
{
    // 1 * 72 / 600 is 0.12, which would truncate to zero; the expected 1 shows the result is held
    // at one point at least.
    EXPECT_EQ(ImagePoints(1, 600), 1u);
    const SPagePlacement place = PlaceImage(1, 1, 2, false);
    EXPECT_GT(place.dWidth, 0);
    EXPECT_LE(place.dWidth, 841.92);
}

TEST(PDFPageGeometryTest, BrandingKeepsMarginBelowTheImage)
{
    const SPagePlacement place = PlaceImage(884, 1261, 0, true);
    EXPECT_DOUBLE_EQ(place.dBrandUnit, 1.0);
    // With brand unit 1.0 the expected margin is 16 * 2.83501, about 45.36. The image is lifted by
    // the whole margin, loses it from its width and is shifted right by half of it, so it stays
    // centred.
    const double dMargin = 16 * 2.83501;
    EXPECT_NEAR(place.dY, dMargin, 1e-9);
    EXPECT_NEAR(place.dWidth, 884 - dMargin, 1e-9);
    EXPECT_NEAR(place.dX, dMargin / 2, 1e-9);
}

TEST(PDFPageGeometryTest, MediaBoxKnowsFormatsOneToEightOnly)
{
    double dWidth = -1;
    double dHeight = -1;
    // A failed lookup must leave both outputs untouched, which the -1 check after format 9
    // confirms.
    EXPECT_FALSE(GetMediaBox(0, dWidth, dHeight));
    EXPECT_FALSE(GetMediaBox(9, dWidth, dHeight));
    EXPECT_EQ(dWidth, -1);
    EXPECT_TRUE(GetMediaBox(8, dWidth, dHeight));
    EXPECT_DOUBLE_EQ(dWidth, 1009.2);
    EXPECT_DOUBLE_EQ(dHeight, 612.32);
}

TEST(TextLayerMetricsTest, SizesWordsByTheirGlyphExtent)
{
    struct Case
    {
        const char* pText;
        int nHeight;
        double dExpected;
    };
    // 'x' spans 69 - 0, "Ag" spans 95 - (-27), "(" spans 95 - (-26).
    const Case cases[] = {
        {"x", 69, 69 * 8400.0 / 300 / 69},
        {"Ag", 61, 61 * 8400.0 / 300 / 122},
        {"(", 0, 0},
    };
    // For 'x' the size is 69 * 8400 / 300 / 69 = 28. "Ag" gets half that, 14, because its extent
    // of 122 is twice its height of 61. A height of 0 still succeeds, with size 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pText);
        double dSize = -1;
        ASSERT_TRUE(TextLayerFontSize(c.nHeight, 300, reinterpret_cast<const unsigned char*>(c.pText),
                                      std::strlen(c.pText), dSize));
        EXPECT_DOUBLE_EQ(dSize, c.dExpected);
    }
}

TEST(TextLayerMetricsTest, RefusesWordsWithoutMeasurableCharacters)
{
    double dSize = 0;
    const unsigned char control[] = {1, 2, 31};
    // Control codes and an empty word give no measurable extent, so the call reports failure; a
    // blank counts as measurable.
    EXPECT_FALSE(TextLayerFontSize(20, 300, control, sizeof(control), dSize));
    EXPECT_FALSE(TextLayerFontSize(20, 300, control, 0, dSize));
    const unsigned char y255[] = {255};
    EXPECT_FALSE(TextLayerFontSize(20, 300, y255, 1, dSize)); // code 255 has no extent of its own
    const unsigned char blank[] = {' '};
    EXPECT_TRUE(TextLayerFontSize(20, 300, blank, 1, dSize));
}
