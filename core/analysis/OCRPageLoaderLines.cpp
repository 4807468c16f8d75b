// The line builder of COCRPageLoader: page text records -> words, page statistics, text lines and
// the word array in reading order. Copes with skewed photographs (the slope is measured and taken
// out before grouping, then put back), word boxes of uneven height (a robust typical height) and
// lines that arrive in pieces (fragment merging).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/analysis/OCRPageLoader.h"
#include "core/foundation/PerfTracer.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Slopes below this are left uncorrected: over a 2000-pixel line they move a word by less than
// 20 pixels, which the line tolerances absorb. Steeper pages (0.04 in the tests) have their long
// lines fall apart into fragments unless the slope is taken out.
constexpr float kMinSlope = 0.01f;
constexpr double kLineFactor = 0.45;
constexpr double kMergeFactor = 0.65;

// floor(f * n) for n >= 0; the epsilon keeps products such as 0.45 * 20 from landing on 8.999.
int FloorTimes(double f, int n) { return static_cast<int>(f * n + 1e-9); }

int Height(const COCRWord* pWord) { return pWord->rect.bottom - pWord->rect.top; }
int Centre(const COCRWord* pWord) { return (pWord->rect.left + pWord->rect.right) / 2; }

bool ByBottom(const COCRWord* a, const COCRWord* b) { return a->rect.bottom < b->rect.bottom; }

// Extra pairs a slope must line up beyond twice those of slope 0 before the page counts as tilted.
constexpr long long kMinExtraPairs = 3;

// The median slope of word pairs whose bottoms lie at most 3 heights apart and whose centres at
// least 4 heights apart (d: the median word height); 0 without such a pair. A page holds some
// hundred thousand such pairs: instead of keeping them all, a first pass counts them in slope
// buckets and a second keeps only the bucket that holds the median.
float MedianPairSlope(const std::vector<COCRWord*>& aWords, int d) {
    std::vector<const COCRWord*> aSorted(aWords.begin(), aWords.end());
    std::sort(aSorted.begin(), aSorted.end(), ByBottom);
    auto ForEachSlope = [&](auto&& fnSlope) {
        for (size_t a = 0; a < aSorted.size(); ++a) {
            for (size_t b = a + 1; b < aSorted.size() && aSorted[b]->rect.bottom - aSorted[a]->rect.bottom <= 3 * d;
                 ++b) {
                const int nDx = Centre(aSorted[b]) - Centre(aSorted[a]);
                if (std::abs(nDx) >= 4 * d)
                    fnSlope(static_cast<float>(aSorted[b]->rect.bottom - aSorted[a]->rect.bottom) /
                            static_cast<float>(nDx));
            }
        }
    };
    // A rise of at most 3 heights over at least 4 keeps the slopes within +-0.75; the bucket of a
    // slope never decreases with it, so the buckets keep the slopes' order.
    constexpr int kBuckets = 1024;
    auto Bucket = [](float fSlope) {
        return std::clamp(static_cast<int>((fSlope + 0.75f) * (kBuckets / 1.5f)), 0, kBuckets - 1);
    };
    std::vector<size_t> aCounts(kBuckets, 0);
    size_t nSamples = 0;
    ForEachSlope([&](float fSlope) {
        ++aCounts[Bucket(fSlope)];
        ++nSamples;
    });
    if (nSamples == 0)
        return 0.0f;
    size_t nRank = nSamples / 2;
    int nBucket = 0;
    while (nRank >= aCounts[nBucket])
        nRank -= aCounts[nBucket++];
    std::vector<float> aSamples;
    aSamples.reserve(aCounts[nBucket]);
    ForEachSlope([&](float fSlope) {
        if (Bucket(fSlope) == nBucket)
            aSamples.push_back(fSlope);
    });
    const auto itMedian = aSamples.begin() + static_cast<long>(nRank);
    std::nth_element(aSamples.begin(), itMedian, aSamples.end());
    // Pairs on one line give 0 or -0 by their order; the median is +0 either way.
    return *itMedian + 0.0f;
}

// The median bottom edge of a line's words (not empty); kept out of line so that MedianBaseline
// stays small enough to inline.
[[gnu::noinline]] int MedianBottom(const CTextLine& line) {
    std::vector<int> aBottoms;
    for (const COCRWord* pWord : line.m_aWordList)
        aBottoms.push_back(pWord->rect.bottom);
    std::sort(aBottoms.begin(), aBottoms.end());
    return aBottoms[aBottoms.size() / 2];
}

// What the column rank needs of a line, side by side for all lines of a merge pass (empty lines
// have base line 0, as MedianBaseline gives them).
struct SLineSpan {
    int nBaseLine;
    int nLeft;
    int nRight;
    bool bEmpty;
};

// A line with words above the other that overlaps it horizontally by more than 3 pixels.
bool StandsAboveInColumn(const SLineSpan& above, const SLineSpan& line) {
    return !above.bEmpty && above.nBaseLine < line.nBaseLine &&
           std::min(above.nRight, line.nRight) - std::max(above.nLeft, line.nLeft) > 3;
}

// ComputeColumnRank of line nLine over spans sorted by base line: the lines above it are a prefix.
int SortedColumnRank(const std::vector<SLineSpan>& aSpans, size_t nLine) {
    int nRank = 0;
    for (size_t k = 0; k < aSpans.size() && aSpans[k].nBaseLine < aSpans[nLine].nBaseLine; ++k)
        nRank += StandsAboveInColumn(aSpans[k], aSpans[nLine]);
    return nRank;
}

// Where a record's text splits into a label and a value: behind the first colon, else behind the
// euro sign that the text's first 0xE2 byte begins; std::string::npos when it does not split.
size_t LabelSplitPoint(const char* szText) {
    size_t nSplit = std::string::npos;
    if (const char* pColon = std::strchr(szText, ':')) {
        nSplit = static_cast<size_t>(pColon - szText) + 1;
    } else if (const char* pLead = std::strchr(szText, '\xE2')) {
        if (pLead[1] == '\x82' && pLead[2] == '\xAC')
            nSplit = static_cast<size_t>(pLead - szText) + 3;
    }
    if (nSplit != std::string::npos && std::strlen(szText) - nSplit < 2)
        return std::string::npos;
    return nSplit;
}

}  // namespace

bool COCRPageLoader::LoadWords(const char* szPath) {
    COCRTextePageBuilder page(m_pEnv);
    if (!page.ReadPageFile(szPath))
        return SetLastErrorDetails(eFailed, "LoadWords OCRTextePageBuilder.ReadPageFile failed", "File:%s",
                                   szPath);
    if (!LoadWords(page, page.Header().nWidth, page.Header().nHeight))
        return SetLastError(eInvalidData, "LoadWords failed");
    return true;
}

bool COCRPageLoader::ReadPageWords(const COCRTextePageBuilder& page, int nWidth, int nHeight) {
    Free();
    m_nCols = nWidth;
    m_nRows = nHeight;
    m_nMidCol = nWidth / 2;
    m_nMinLeft = 999999;
    m_nMaxRight = 0;
    m_nMinBaseLine = 99999;
    m_nMaxBaseLine = 0;
    // Nothing of the previous page may survive into an empty one.
    SetTypicalHeight(0);
    m_nLinePitch = 0;
    m_fSlope = 0.0f;
    m_pWords.assign(page.nWordCount() + 1, COCRWord());
    m_nAllocatedWords = static_cast<int32_t>(m_pWords.size());
    m_nLastWord = 0;
    if (m_Logger.IsOpen())
        LogRecords(page);
    if (ShouldAbort())
        return false;
    MakeWordsFromRecords(page);
    SetCharInfo();
    for (int i = 0; i < m_nLastWord; ++i)
        m_aWords.push_back(std::make_unique<COCRWord>(m_pWords[i]));
    return !m_aWords.empty();
}

bool COCRPageLoader::LoadWords(const COCRTextePageBuilder& page, int nWidth, int nHeight) {
    try {
        if (!ReadPageWords(page, nWidth, nHeight))
            return true;

        CPerfTracer perf("OCRLineBuilder");
        std::vector<COCRWord*> aWords;
        for (auto& pWord : m_aWords)
            aWords.push_back(pWord.get());
        m_fSlope = ComputePageSlope(aWords);
        bool bRotated = std::fabs(m_fSlope) >= kMinSlope;
        std::vector<SavedRect> aSaved;
        if (bRotated)
            ApplyRotation(aWords, m_fSlope, aSaved);

        ComputeTypicalHeight();
        ComputeLinePitch();
        AssignWordsToLines();
        MergeFragments(kMergeFactor);
        for (auto& pLine : m_aTextLines) {
            pLine->SortWordsByX();
            pLine->m_nBaseLine = MedianBaseline(*pLine);
        }
        std::stable_sort(m_aTextLines.begin(), m_aTextLines.end(),
                         [](const auto& a, const auto& b) { return a->m_nBaseLine < b->m_nBaseLine; });
        if (bRotated) {
            // The readers take line boxes and base lines as page coordinates: rebuild both from
            // the restored word boxes rather than leave the slope-corrected values.
            RestoreRects(aSaved);
            for (auto& pLine : m_aTextLines) {
                std::vector<COCRWord*> aLineWords = std::move(pLine->m_aWordList);
                pLine->m_aWordList.clear();
                for (COCRWord* pWord : aLineWords)
                    pLine->AddWord(pWord);
                pLine->m_nBaseLine = MedianBaseline(*pLine);
            }
        }
        perf.Write("Ende");
        m_Logger.WriteLog("ENDE *********** Zeilen");
        return BuildWordArray();
    } catch (const std::bad_alloc&) {
        Free();
        return SetLastError(eOutOfMemory, "COCRPageLoader::LoadWords out of memory");
    }
}

void COCRPageLoader::LogRecords(const COCRTextePageBuilder& page) {
    m_Logger.WriteLog("Page:%d Cols:%d, Rows:%d", m_nPage, page.Header().nWidth, page.Header().nHeight);
    m_Logger.WriteLog("Index\tBottom\tLeft\tRight\tTop\tWord");
    for (uint32_t i = 0; i < page.nWordCount(); ++i) {
        const OCRWord& r = page.Word(i);
        m_Logger.WriteLog("%d\t%d\t%d\t%d\t%d\t%s", i, r.nBaseline, r.nLeft, r.nRight, r.nBaseline - r.nHeight,
                          page.sWordText(i));
    }
    m_Logger.WriteLog("Index\tBaseLine\tLeft\tRight\tFontsize\tWord");
    for (uint32_t i = 0; i < page.nWordCount(); ++i) {
        const OCRWord& r = page.Word(i);
        m_Logger.WriteLog("%d\t%d\t%d\t%d\t%d\t%s", i, r.nBaseline, r.nLeft, r.nRight, r.nHeight, page.sWordText(i));
    }
}

void COCRPageLoader::MakeWordsFromRecords(const COCRTextePageBuilder& page) {
    auto CountRecord = [this](const OCRWord& r) {
        m_nMinLeft = std::min<int32_t>(m_nMinLeft, r.nLeft);
        m_nMaxRight = std::max<int32_t>(m_nMaxRight, r.nRight);
        m_nMinBaseLine = std::min<int32_t>(m_nMinBaseLine, r.nBaseline);
        m_nMaxBaseLine = std::max<int32_t>(m_nMaxBaseLine, r.nBaseline);
        CountCharSize(r.nHeight);
    };
    for (uint32_t i = 0; i < page.nWordCount(); ++i) {
        const OCRWord& r = page.Word(i);
        const char* szText = page.sWordText(i);
        CountRecord(r);
        size_t nSplit = LabelSplitPoint(szText);
        if (nSplit == std::string::npos) {
            m_pWords[m_nLastWord++].SetData(szText, r);
            continue;
        }
        // Label and value become two words; the record's width is shared by byte count.
        ReallocOneMore();
        int nLength = static_cast<int>(std::strlen(szText));
        int nRest = nLength - static_cast<int>(nSplit);
        COCRWord& label = m_pWords[m_nLastWord++];
        label.SetData(std::string(szText, nSplit).c_str(), r);
        label.rect.right = r.nLeft + (nLength - nRest) * (r.nRight - r.nLeft) / nLength - 2;
        CountRecord(r);
        COCRWord& value = m_pWords[m_nLastWord++];
        value.SetData(szText + nSplit, r);
        value.rect.left = label.rect.right + 4;
    }
}

void COCRPageLoader::SetTypicalHeight(int nHeight) {
    m_nMedianHeight = m_nTypicalHeight = nHeight;
    m_nHalfHeight = nHeight / 2;
}

void COCRPageLoader::ComputeTypicalHeight() {
    std::vector<int> aHeights;
    for (const auto& pWord : m_aWords)
        aHeights.push_back(Height(pWord.get()));
    std::sort(aHeights.begin(), aHeights.end());
    int nMedian = aHeights[aHeights.size() / 2];
    // Tall boxes (logos, stamps, joined lines) would pull the median up: leave them out.
    auto itEnd = std::upper_bound(aHeights.begin(), aHeights.end(), 2 * nMedian);
    size_t nKept = static_cast<size_t>(itEnd - aHeights.begin());
    SetTypicalHeight(nKept == 0 ? nMedian : aHeights[nKept / 2]);
}

void COCRPageLoader::ComputeLinePitch() {
    std::vector<int> aBottoms;
    for (const auto& pWord : m_aWords)
        aBottoms.push_back(pWord->rect.bottom);
    std::sort(aBottoms.begin(), aBottoms.end());
    aBottoms.erase(std::unique(aBottoms.begin(), aBottoms.end()), aBottoms.end());
    int H = m_nTypicalHeight;
    // Word boxes of one line do not share a bottom: descenders reach about a quarter of the
    // height lower, a hyphen's box ends a third above the base line. Differences below half the
    // typical height are such noise, never the spacing of two lines.
    int nNoise = std::max(4, H / 2);
    int nPitch = 0;
    for (size_t i = 1; i < aBottoms.size(); ++i) {
        int nDiff = aBottoms[i] - aBottoms[i - 1];
        if (nDiff > nNoise && (nPitch == 0 || nDiff < nPitch))
            nPitch = nDiff;
    }
    m_nLinePitch = nPitch;
    if (nPitch > 0 && nPitch < H) {
        // A typical height above the line spacing cannot be a character height: shrink it to
        // what that spacing allows (pitch * 0.65 / 0.45, exactly 13 / 9).
        int nShrunk = nPitch * 13 / 9;
        if (nShrunk < H && nShrunk >= 10)
            SetTypicalHeight(nShrunk);
    }
}

void COCRPageLoader::AssignWordsToLines() {
    std::vector<COCRWord*> aSorted;
    for (auto& pWord : m_aWords)
        aSorted.push_back(pWord.get());
    std::stable_sort(aSorted.begin(), aSorted.end(), ByBottom);
    const int H = m_nTypicalHeight;
    const int nWindow = H * 95 / 100;
    // The lines a word may still join, in creation order. Words come by rising bottom and a line's
    // base line is the median of its words' bottoms, so a line that falls below the window of one
    // word never takes another: it leaves the list for good.
    std::vector<CTextLine*> aOpenLines;
    for (COCRWord* pWord : aSorted) {
        std::erase_if(aOpenLines, [&](CTextLine* pLine) {
            return pWord->rect.bottom - MedianBaseline(*pLine) > nWindow;
        });
        CTextLine* pBest = nullptr;
        int nBestScore = INT_MAX;
        for (CTextLine* pLine : aOpenLines) {
            if (std::abs(pWord->rect.bottom - MedianBaseline(*pLine)) > nWindow || pLine->m_aWordList.empty())
                continue;
            int R = std::max(EffectiveHeight(*pWord), EffectiveHeight(*pLine));
            if (!pLine->BelongsToLine(*pWord, kLineFactor, 5 * H, H, R))
                continue;
            int nScore = pLine->NearestWordGap(*pWord, nullptr);
            if (nScore < nBestScore) {
                nBestScore = nScore;
                pBest = pLine;
            }
        }
        if (!pBest) {
            m_aTextLines.push_back(std::make_unique<CTextLine>(&m_Logger));
            pBest = m_aTextLines.back().get();
            aOpenLines.push_back(pBest);
        }
        pBest->AddWord(pWord);
    }
    for (auto& pLine : m_aTextLines)
        pLine->SortWordsByX();
}

bool COCRPageLoader::BuildWordArray() {
    for (int i = 0; i < m_nLastWord; ++i)
        m_pWords[i].Free();
    m_nLastWord = 0;
    if (m_aWords.size() > static_cast<size_t>(m_nAllocatedWords)) {
        m_pWords.resize(m_aWords.size());
        m_nAllocatedWords = static_cast<int32_t>(m_pWords.size());
    }
    for (auto& pLine : m_aTextLines) {
        pLine->Optimize();
        if (m_Logger.IsOpen())
            pLine->Dump(m_Logger);
        for (const COCRWord* pWord : pLine->m_aWordList) {
            if (m_nLastWord >= m_nAllocatedWords)
                return SetLastError(eInvalidData, "Buidl WordList to Many Words AllocatedWords:%d", m_nAllocatedWords);
            m_pWords[m_nLastWord++] = *pWord;
        }
    }
    DumpWordList("Nach neu", 0, 0);
    return true;
}

int COCRPageLoader::EffectiveHeight(const COCRWord& word) const {
    if (m_nTypicalHeight <= 0)
        return m_nMedianHeight;
    return std::max(std::min(Height(&word), m_nTypicalHeight), m_nHalfHeight);
}

int COCRPageLoader::EffectiveHeight(const CTextLine& line) const {
    if (m_nTypicalHeight <= 0 || line.m_aWordList.empty())
        return m_nMedianHeight;
    std::vector<int> aHeights;
    for (const COCRWord* pWord : line.m_aWordList)
        aHeights.push_back(Height(pWord));
    std::sort(aHeights.begin(), aHeights.end());
    return std::max(std::min(aHeights[aHeights.size() / 2], m_nTypicalHeight), m_nHalfHeight);
}

float COCRPageLoader::ComputePageSlope(const std::vector<COCRWord*>& aWords) {
    if (aWords.size() < 4)
        return 0.0f;
    std::vector<int> aHeights;
    for (const COCRWord* pWord : aWords)
        aHeights.push_back(Height(pWord));
    std::sort(aHeights.begin(), aHeights.end());
    int d = aHeights[aHeights.size() / 2];
    if (d < 2)
        d = 1;
    // Pairs of words on neighbouring lines outnumber the pairs within a line as soon as a line
    // rises by a line spacing, so a median of pair slopes stays near 0 for tilted pages. Instead
    // the slope that lines the bottoms up best wins: the one under which the most pairs of words
    // 4 to 20 heights apart share a bottom line within an eighth of the height, and among those
    // the one under which these pairs lie closest. The upper limit keeps the lines of two columns
    // that happen to be offset from pulling the page askew; the lower one keeps neighbours whose
    // bottoms differ by a descender or a comma (an amount next to its euro sign) from voting for
    // a slope that merely evens out that difference.
    long long nSum = 0;
    for (const COCRWord* pWord : aWords)
        nSum += Centre(pWord);
    const double fMean = static_cast<double>(nSum) / static_cast<double>(aWords.size());
    const double fTolerance = std::max(1.0, d / 8.0);
    const int nMaxDistance = 20 * d;
    const int nMinSampleDistance = 4 * d;
    struct SBottom {
        double fSheared;
        int nCentre;
        int nBottom;
    };
    struct Alignment {
        long long nPairs = 0;
        double fSpread = 0.0;
        bool IsBetterThan(const Alignment& other) const {
            return nPairs > other.nPairs || (nPairs == other.nPairs && fSpread < other.fSpread - 1e-6);
        }
    };
    std::vector<SBottom> aBottoms(aWords.size());
    for (size_t i = 0; i < aWords.size(); ++i)
        aBottoms[i] = {0.0, Centre(aWords[i]), aWords[i]->rect.bottom};
    auto Shear = [&](std::vector<SBottom>& aList, double fSlope) {
        for (SBottom& b : aList)
            b.fSheared = b.nBottom - (b.nCentre - fMean) * fSlope;
    };
    // Pairs in sheared-bottom order whose bottoms lie within the tolerance. The spread is summed in
    // whole pixels, so the order among equal sheared bottoms does not change it. pSlopes, when
    // given, receives the slope of every aligned pair at least 4 heights apart.
    auto Count = [&](const std::vector<SBottom>& aList, double fSlope, std::vector<float>* pSlopes) {
        Alignment result;
        long long nBottomRise = 0;
        long long nCentreShift = 0;
        size_t nFirst = 0;
        for (size_t i = 0; i < aList.size(); ++i) {
            while (aList[i].fSheared - aList[nFirst].fSheared > fTolerance)
                ++nFirst;
            for (size_t j = nFirst; j < i; ++j) {
                const int nDx = aList[i].nCentre - aList[j].nCentre;
                if (std::abs(nDx) > nMaxDistance || std::abs(nDx) < nMinSampleDistance)
                    continue;
                ++result.nPairs;
                nBottomRise += aList[i].nBottom - aList[j].nBottom;
                nCentreShift += nDx;
                if (pSlopes != nullptr)
                    pSlopes->push_back(static_cast<float>(aList[i].nBottom - aList[j].nBottom) /
                                       static_cast<float>(nDx));
            }
        }
        result.fSpread = static_cast<double>(nBottomRise) - static_cast<double>(nCentreShift) * fSlope;
        return result;
    };
    auto Align = [&](double fSlope, std::vector<float>* pSlopes) {
        Shear(aBottoms, fSlope);
        std::sort(aBottoms.begin(), aBottoms.end(),
                  [](const SBottom& a, const SBottom& b) { return a.fSheared < b.fSheared; });
        return Count(aBottoms, fSlope, pSlopes);
    };
    // Neighbouring grid slopes move a bottom by a few pixels against the others, so a list sorted
    // for one slope is nearly sorted for the next: an insertion sort re-sorts it in about a pass.
    // Words crowded into a few lines' height across a wide page would make it quadratic; past a
    // budget of moves the list is sorted afresh.
    auto AlignNext = [&](std::vector<SBottom>& aList, double fSlope) {
        Shear(aList, fSlope);
        const auto ByShearedBottom = [](const SBottom& a, const SBottom& b) { return a.fSheared < b.fSheared; };
        size_t nMovesLeft = 16 * aList.size();
        for (size_t i = 1; i < aList.size() && nMovesLeft > 0; ++i) {
            const SBottom b = aList[i];
            size_t j = i;
            for (; j > 0 && nMovesLeft > 0 && ByShearedBottom(b, aList[j - 1]); --j, --nMovesLeft)
                aList[j] = aList[j - 1];
            aList[j] = b;
        }
        if (nMovesLeft == 0)
            std::sort(aList.begin(), aList.end(), ByShearedBottom);
        return Count(aList, fSlope, nullptr);
    };
    constexpr int kSteps = 60;  // slopes up to 0.15, about 8.5 degrees
    constexpr double kStep = 0.0025;
    const Alignment straight = Align(0.0, nullptr);
    // Each sign swept outward from slope 0; aAlignments[2k - 2] holds slope k * step, [2k - 1] its
    // negative.
    std::vector<Alignment> aAlignments(2 * kSteps);
    for (int nSign : {1, -1}) {
        std::vector<SBottom> aSwept = aBottoms;
        for (int k = 1; k <= kSteps; ++k)
            aAlignments[2 * k - (nSign > 0 ? 2 : 1)] = AlignNext(aSwept, nSign * k * kStep);
    }
    double fBest = 0.0;
    Alignment best = straight;
    for (int k = 1; k <= kSteps; ++k) {
        for (int nSign : {1, -1}) {
            const Alignment& candidate = aAlignments[2 * k - (nSign > 0 ? 2 : 1)];
            if (candidate.IsBetterThan(best)) {  // ties keep the smaller slope, the positive first
                best = candidate;
                fBest = nSign * k * kStep;
            }
        }
    }
    // On a straight page with few words a steep slope can line up a word or two of one line with
    // words of the next and so beat slope 0 by a pair. A slope counts only when it lines up at
    // least twice the pairs of slope 0 and three more. Otherwise the median of the pair slopes
    // stands, but only while it is too small to be applied: descenders and two-column tables
    // throw it off on small pages, so a larger median must pass the same test.
    auto ClearlyBeatsStraight = [&](const Alignment& a) { return a.nPairs >= 2 * straight.nPairs + kMinExtraPairs; };
    if (fBest == 0.0 || !ClearlyBeatsStraight(best)) {
        const float fMedian = MedianPairSlope(aWords, d);
        return std::fabs(fMedian) < kMinSlope || ClearlyBeatsStraight(Align(fMedian, nullptr)) ? fMedian : 0.0f;
    }
    // The grid is coarse: the median slope of the pairs the best grid slope lines up is finer.
    std::vector<float> aSlopes;
    Align(fBest, &aSlopes);
    if (aSlopes.empty())
        return static_cast<float>(fBest);
    std::nth_element(aSlopes.begin(), aSlopes.begin() + static_cast<long>(aSlopes.size() / 2), aSlopes.end());
    return aSlopes[aSlopes.size() / 2];
}

void COCRPageLoader::ApplyRotation(const std::vector<COCRWord*>& aWords, float fSlope, std::vector<SavedRect>& aSaved) {
    aSaved.clear();
    if (aWords.empty())
        return;
    long long nSum = 0;
    for (const COCRWord* pWord : aWords)
        nSum += Centre(pWord);
    float fMean = static_cast<float>(nSum) / static_cast<float>(aWords.size());
    for (COCRWord* pWord : aWords) {
        aSaved.emplace_back(pWord, pWord->rect);
        int nShift = static_cast<int>((static_cast<float>(Centre(pWord)) - fMean) * fSlope);
        pWord->rect.top -= nShift;
        pWord->rect.bottom -= nShift;
    }
}

void COCRPageLoader::RestoreRects(const std::vector<SavedRect>& aSaved) {
    for (const auto& [pWord, rect] : aSaved)
        pWord->rect = rect;
}

int COCRPageLoader::MedianBaseline(CTextLine& line) {
    if (line.m_aWordList.empty())
        return 0;
    // Asked for again and again while the lines merge: the known value must stay a cheap read.
    if (line.m_nBaseLine == CTextLine::kBaseLineUnknown)
        line.m_nBaseLine = MedianBottom(line);
    return line.m_nBaseLine;
}

int COCRPageLoader::MinHorizontalGap(const CTextLine& a, const CTextLine& b) {
    if (b.m_rect.left - a.m_rect.right >= 0)
        return b.m_rect.left - a.m_rect.right;
    if (a.m_rect.left - b.m_rect.right >= 0)
        return a.m_rect.left - b.m_rect.right;
    if (a.m_aWordList.empty() || b.m_aWordList.empty())
        return INT_MAX;
    int nBest = INT_MAX;
    for (const COCRWord* u : a.m_aWordList) {
        for (const COCRWord* v : b.m_aWordList) {
            nBest = std::min(nBest, WordGap(u->rect, v->rect));
            if (nBest == 0)
                return 0;
        }
    }
    return nBest;
}

int COCRPageLoader::NearestWordBaselineDiff(const CTextLine& a, const CTextLine& b) {
    int nBest = INT_MAX;
    for (const COCRWord* u : a.m_aWordList) {
        for (const COCRWord* v : b.m_aWordList)
            nBest = std::min(nBest, std::abs(u->rect.bottom - v->rect.bottom));
    }
    return nBest;
}

int COCRPageLoader::BoundaryBaselineDiff(const CTextLine& a, const CTextLine& b) {
    if (a.m_aWordList.empty() || b.m_aWordList.empty())
        return 0;
    if (b.m_rect.left < a.m_rect.right && a.m_rect.left < b.m_rect.right) {
        int nBestGap = INT_MAX;
        int nDiff = 0;
        for (const COCRWord* u : a.m_aWordList) {
            for (const COCRWord* v : b.m_aWordList) {
                int nGap = WordGap(u->rect, v->rect);
                if (nGap < nBestGap) {
                    nBestGap = nGap;
                    nDiff = std::abs(u->rect.bottom - v->rect.bottom);
                    if (nGap == 0)
                        return nDiff;
                }
            }
        }
        return nDiff;
    }
    if (a.m_rect.right <= b.m_rect.left)
        return std::abs(a.m_aWordList.back()->rect.bottom - b.m_aWordList.front()->rect.bottom);
    return std::abs(b.m_aWordList.back()->rect.bottom - a.m_aWordList.front()->rect.bottom);
}

bool COCRPageLoader::ShouldMerge(CTextLine& a, CTextLine& b, double fFactor, int nGap) const {
    const int H = m_nTypicalHeight;
    bool bWide = nGap > 50 * H;
    if (H > 0 && a.HasVerticalConflictWithLine(b, H, 3))
        return false;
    int nNearest = NearestWordBaselineDiff(a, b);
    double fTolerance = bWide ? std::max(1.0, fFactor) : fFactor;
    int t = FloorTimes(fTolerance, std::max(EffectiveHeight(a), EffectiveHeight(b)));
    if (t < 7)
        t = 6;
    if (nNearest > t || std::abs(MedianBaseline(a) - MedianBaseline(b)) > t)
        return false;
    if (nGap > 14 * H)
        return true;
    return BoundaryBaselineDiff(a, b) <= t;
}

int COCRPageLoader::AvgFontHeight(const CTextLine& line) {
    if (line.m_aWordList.empty())
        return 0;
    long long nSum = 0;
    for (const COCRWord* pWord : line.m_aWordList)
        nSum += Height(pWord);
    return static_cast<int>(nSum / static_cast<long long>(line.m_aWordList.size()));
}

int COCRPageLoader::ComputeColumnRank(const CTextLine& line) const {
    if (line.m_aWordList.empty())
        return 0;
    const int nBaseLine = line.m_nBaseLine != CTextLine::kBaseLineUnknown ? line.m_nBaseLine : MedianBottom(line);
    const SLineSpan span{nBaseLine, line.m_rect.left, line.m_rect.right, false};
    int nRank = 0;
    for (const auto& pOther : m_aTextLines) {
        if (pOther.get() == &line || pOther->m_aWordList.empty())
            continue;
        const SLineSpan other{MedianBaseline(*pOther), pOther->m_rect.left, pOther->m_rect.right, false};
        nRank += StandsAboveInColumn(other, span);
    }
    return nRank;
}

void COCRPageLoader::MergeFragments(double fFactor) {
    struct Candidate {
        int32_t nScore;
        size_t nUpper;
        size_t nLower;
    };
    const int H = m_nTypicalHeight;
    auto ByBaseline = [](const auto& a, const auto& b) { return MedianBaseline(*a) < MedianBaseline(*b); };
    for (;;) {
        std::stable_sort(m_aTextLines.begin(), m_aTextLines.end(), ByBaseline);
        // The lines do not change while the candidates are collected: each line's rank is counted
        // once, over a copy of what it needs that lies side by side.
        std::vector<SLineSpan> aSpans;
        aSpans.reserve(m_aTextLines.size());
        for (const auto& pLine : m_aTextLines)
            aSpans.push_back({MedianBaseline(*pLine), pLine->m_rect.left, pLine->m_rect.right, pLine->m_aWordList.empty()});
        std::vector<int> anRank(m_aTextLines.size(), -1);
        auto Rank = [&](size_t i) {
            if (anRank[i] < 0)
                anRank[i] = SortedColumnRank(aSpans, i);
            return anRank[i];
        };
        std::vector<Candidate> aCandidates;
        for (size_t i = 0; i < m_aTextLines.size(); ++i) {
            CTextLine& a = *m_aTextLines[i];
            if (a.m_aWordList.empty())
                continue;
            for (size_t j = i + 1; j < m_aTextLines.size(); ++j) {
                CTextLine& b = *m_aTextLines[j];
                if (b.m_aWordList.empty())
                    continue;
                if (MedianBaseline(b) - MedianBaseline(a) > 2 * H)
                    break;
                int nGap = MinHorizontalGap(a, b);
                if (nGap > 80 * H || !ShouldMerge(a, b, fFactor, nGap))
                    continue;
                int nScore = NearestWordBaselineDiff(a, b);
                // Far apart on the page: prefer pairs that stand in the same column layer.
                if (nGap > 20 * H)
                    nScore += 10000 * std::abs(Rank(i) - Rank(j));
                aCandidates.push_back({nScore, i, j});
            }
        }
        if (aCandidates.empty())
            return;
        std::stable_sort(aCandidates.begin(), aCandidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.nScore < y.nScore; });
        std::vector<bool> aTaken(m_aTextLines.size(), false);
        std::vector<Candidate> aChosen;
        for (const Candidate& c : aCandidates) {
            if (aTaken[c.nUpper] || aTaken[c.nLower])
                continue;
            aTaken[c.nUpper] = aTaken[c.nLower] = true;
            aChosen.push_back(c);
        }
        std::sort(aChosen.begin(), aChosen.end(), [](const Candidate& x, const Candidate& y) { return x.nLower > y.nLower; });
        for (const Candidate& c : aChosen) {
            CTextLine& upper = *m_aTextLines[c.nUpper];
            upper.AbsorbLine(*m_aTextLines[c.nLower]);
            // Keep the words left to right: the next pass reads a line's first and last word.
            upper.SortWordsByX();
            m_aTextLines.erase(m_aTextLines.begin() + static_cast<long>(c.nLower));
        }
    }
}
