/*
 * Checks the optimizer that plans a target size for each page of a PDF and searches for a JPEG
 * quality per page to meet it. A plan is made with Open, one Add per page and then Start. Pages
 * are then handled in order, each with ReencodePage or SkipPage followed by SetPDFSize with the
 * file size so far, until NeedsReencoding turns false. A fake encoder whose output grows linearly
 * with quality makes every target and search step predictable.
 */
#include <gtest/gtest.h>

#include "core/pdf/eAPDFPageOptimizer.h"

namespace {

// An encoder whose output shrinks with the quality: nBytesPerQuality bytes per quality step.
CeAPDFPageOptimizer::Encoder LinearEncoder(int nBytesPerQuality, std::vector<int>& tried)
{
    // The lambda holds a reference to tried, so that vector must outlive every call of the
    // encoder.
    return [nBytesPerQuality, &tried](int nQuality, std::vector<unsigned char>& out) {
        tried.push_back(nQuality);
        out.assign(static_cast<size_t>(nQuality * nBytesPerQuality), 0);
        return true;
    };
}

CeAPDFPageOptimizer PlannedOptimizer(int nMaxBytes, std::initializer_list<int> sizes)
{
    CeAPDFPageOptimizer optimizer;
    // Pages are numbered from 1 up to the count given to Open; Start follows the last Add to build
    // the plan.
    optimizer.Open(nMaxBytes, static_cast<int>(sizes.size()));
    int nPage = 1;
    for (int nSize : sizes)
        EXPECT_TRUE(optimizer.Add(nPage++, nSize, 100, 100, 24, 3));
    optimizer.Start();
    return optimizer;
}

} // namespace

TEST(CeAPDFPageOptimizerTest, PlansEveryPageByTheCommonFactor)
{
    CeAPDFPageOptimizer optimizer = PlannedOptimizer(500 * 1024, {307200, 307200, 307200});
    // The planned total is 2048 plus each page's size plus 500, here 925148. The factor is (512000
    // - 10000) / 925148, about 0.5426, so each page's target is about 166690.
    const double dTotal = 2048 + 3 * (307200 + 500);
    const float fFactor = static_cast<float>((500 * 1024 - 10000) / dTotal);
    EXPECT_FLOAT_EQ(optimizer.Factor(), fFactor);
    EXPECT_EQ(optimizer.Records()[0].nSollSize, static_cast<int>(307200 * fFactor));
    // The last record carries the running total, so it equals the whole planned size.
    EXPECT_EQ(optimizer.Records()[2].nPDFIstSize, static_cast<int>(dTotal));
    EXPECT_TRUE(optimizer.NeedsReencoding());
}

TEST(CeAPDFPageOptimizerTest, LargeTargetNeedsNoReencoding)
{
    CeAPDFPageOptimizer optimizer = PlannedOptimizer(10 * 1024 * 1024, {1000, 2000});
    EXPECT_GE(optimizer.Factor(), 1.0f);
    // A factor of at least 1 means every page already fits, so nothing is re-encoded.
    EXPECT_FALSE(optimizer.NeedsReencoding());
}

TEST(CeAPDFPageOptimizerTest, RejectsPagesOutsideThePlan)
{
    CeAPDFPageOptimizer optimizer;
    optimizer.Open(100000, 2);
    // Only pages 1 and 2 are accepted; the second rejection sets code 8 with a message naming the
    // page and the page count.
    EXPECT_FALSE(optimizer.Add(0, 1, 1, 1, 8, 3));
    EXPECT_FALSE(optimizer.Add(3, 1, 1, 1, 8, 3));
    EXPECT_EQ(optimizer.nLastError(), 8u);
    EXPECT_STREQ(optimizer.sLastError(), "Add Page:3 undvalid nPages:2");
    // Without a plan nothing is re-encoded, even with a target.
    EXPECT_FALSE(optimizer.NeedsReencoding());
}

TEST(CeAPDFPageOptimizerTest, QualityFallsWhileTooLargeAndRisesWhileWellBelow)
{
    // Page 1's target is about 63000 bytes; at 3000 bytes per quality step 45 is far too large.
    CeAPDFPageOptimizer optimizer = PlannedOptimizer(200000, {300000, 300000, 300000});
    // The total is 2048 + 3 * 300500 = 903548, giving a factor of 190000 / 903548, about 0.2103,
    // so each target is about 63085 bytes.
    const int nTarget = optimizer.Records()[0].nSollSize;
    std::vector<int> tried;
    std::vector<unsigned char> out;
    // The search tries 45 (135000 bytes), then 40, 35, 30 and 25, and stops at 20, the first
    // quality whose 60000 bytes fit.
    ASSERT_TRUE(optimizer.ReencodePage(LinearEncoder(3000, tried), out));
    // 45, 40, ... down to the first quality that fits, never below 10.
    ASSERT_GE(tried.size(), 2u);
    EXPECT_EQ(tried.front(), 45);
    for (size_t i = 1; i < tried.size(); ++i)
        EXPECT_EQ(tried[i], tried[i - 1] - 5);
    EXPECT_LE(static_cast<int>(out.size()), nTarget);
    EXPECT_EQ(optimizer.Records()[0].nQuality, tried.back());

    // A page well below its target is raised in steps of 5 until it is within 5 %, or until an
    // encoding is too large (that one is kept).
    CeAPDFPageOptimizer raising = PlannedOptimizer(200000, {300000, 300000, 300000});
    tried.clear();
    // At 100 bytes per step even quality 100 gives only 10000 bytes, so the search keeps climbing
    // from 45.
    ASSERT_TRUE(raising.ReencodePage(LinearEncoder(100, tried), out));
    EXPECT_EQ(tried.front(), 45);
    EXPECT_GT(tried.back(), 45);
    for (size_t i = 1; i < tried.size(); ++i)
        EXPECT_EQ(tried[i], tried[i - 1] + 5);
}

TEST(CeAPDFPageOptimizerTest, TerminatesForEveryTarget)
{
    struct Case
    {
        int nMaxBytes;
        int nBytesPerQuality;
    };
    // A target below the reserve (factor negative), one barely above it, a tiny encoder that stays
    // far below any target (raising must stop at 100) and a huge one that never fits.
    const Case cases[] = {{5000, 1000}, {10001, 1000}, {60000, 1}, {60000, 100000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMaxBytes);
        SCOPED_TRACE(c.nBytesPerQuality);
        CeAPDFPageOptimizer optimizer = PlannedOptimizer(c.nMaxBytes, {50000, 50000, 50000});
        int nPage = 0;
        // Each pass handles one page: re-encode it, then report a file size that grows with the
        // page number. Exactly three passes must happen whatever the target.
        while (optimizer.NeedsReencoding())
        {
            std::vector<int> tried;
            std::vector<unsigned char> out;
            ASSERT_TRUE(optimizer.ReencodePage(LinearEncoder(c.nBytesPerQuality, tried), out));
            // Fewer than 40 tries per page, with every quality between 10 and 100, shows the
            // search is bounded in both directions.
            ASSERT_LT(tried.size(), 40u);
            for (int nQuality : tried)
            {
                EXPECT_GE(nQuality, 10);
                EXPECT_LE(nQuality, 100);
            }
            ASSERT_TRUE(optimizer.SetPDFSize(static_cast<int>(out.size()) * ++nPage));
        }
        EXPECT_EQ(nPage, 3);
    }
}

TEST(CeAPDFPageOptimizerTest, LaterPagesStartAtTheMeanQuality)
{
    CeAPDFPageOptimizer optimizer = PlannedOptimizer(200000, {300000, 300000, 300000});
    std::vector<int> tried;
    std::vector<unsigned char> out;
    int nFileSize = 0;
    std::vector<int> qualities;
    for (int i = 0; i < 3; ++i)
    {
        tried.clear();
        ASSERT_TRUE(optimizer.ReencodePage(LinearEncoder(1000, tried), out));
        if (i == 1)
        {
            // The second page starts at the first page's final quality, and the third starts at
            // the integer mean of the first two.
            EXPECT_EQ(tried.front(), qualities[0]);
        }
        if (i == 2)
        {
            EXPECT_EQ(tried.front(), (qualities[0] + qualities[1]) / 2);
        }
        qualities.push_back(optimizer.Records()[static_cast<size_t>(i)].nQuality);
        // Each page adds its output plus 500 bytes to the file size reported after it.
        nFileSize += static_cast<int>(out.size()) + 500;
        ASSERT_TRUE(optimizer.SetPDFSize(nFileSize));
    }
    EXPECT_FALSE(optimizer.NeedsReencoding());
}

TEST(CeAPDFPageOptimizerTest, PagesThatAreNotJPEGKeepTheirPlaceInThePlan)
{
    CeAPDFPageOptimizer optimizer = PlannedOptimizer(200000, {300000, 20000, 300000});
    std::vector<int> tried;
    std::vector<unsigned char> out;
    ASSERT_TRUE(optimizer.ReencodePage(LinearEncoder(1000, tried), out));
    ASSERT_TRUE(optimizer.SetPDFSize(static_cast<int>(out.size())));
    const int nFirstQuality = optimizer.Records()[0].nQuality;
    // SkipPage stands in for re-encoding this page; SetPDFSize still follows it, with the
    // unchanged page's 20000 bytes added.
    optimizer.SkipPage(); // a black-and-white page
    ASSERT_TRUE(optimizer.SetPDFSize(static_cast<int>(out.size()) + 20000));
    tried.clear();
    ASSERT_TRUE(optimizer.ReencodePage(LinearEncoder(1000, tried), out));
    // The skipped page keeps quality 0 and does not enter the mean, so page 3 starts at page 1's
    // quality.
    EXPECT_EQ(tried.front(), nFirstQuality);
    EXPECT_EQ(optimizer.Records()[1].nQuality, 0);
    EXPECT_NE(optimizer.Records()[2].nQuality, 0);
    EXPECT_FALSE(optimizer.NeedsReencoding());
}
