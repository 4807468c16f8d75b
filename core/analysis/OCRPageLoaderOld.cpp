// The earlier reading-order builder of COCRPageLoader and its helpers: the word array ordered in
// place, lines gathered by a moving window of lines, the record sort a line at a time, and the
// word-list checks of the page log. The current builder (LoadWords) replaces it.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <new>

#include "core/analysis/OCRPageLoader.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Base-line distances at which the window builder tells two lines apart.
constexpr int kOldMinLineLimit = 16;
constexpr int kOldMaxLineLimit = 30;

// The word comes before the other in reading order: a higher line, or the same line (base lines
// within half the taller height) and further left.
bool ComesBeforeInReading(const COCRWord& word, const COCRWord& other) {
    const int nDiff = word.nBaseline - other.nBaseline;
    if (std::abs(nDiff) > std::max(word.nHeight, other.nHeight) / 2)
        return nDiff < 0;
    return word.rect.left < other.rect.left;
}

// Applies the same line rule as ComesBeforeInReading to the sort records, with nLeft as the left
// edge.
bool RecordComesBefore(const COCRWord2& word, const COCRWord2& other) {
    const int nDiff = word.nBaseline - other.nBaseline;
    if (std::abs(nDiff) > std::max(word.nHeight, other.nHeight) / 2)
        return nDiff < 0;
    return word.nLeft < other.nLeft;
}

// A line's base line is that of the word stored last in its list, so the window distances follow
// that word rather than an average. An empty line counts as 0.
int OldLineBase(const CTextLine& line) {
    return line.m_aWordList.empty() ? 0 : line.m_aWordList.back()->nBaseline;
}

// The first running number in a text; -1 when it holds none.
long FirstNumberIn(const char* szText) {
    // Reads from the first digit, so a sign before it is dropped: "ab12c" gives 12 and "x-5" gives
    // 5.
    for (const char* p = szText; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            return std::strtol(p, nullptr, 10);
    return -1;
}

}  // namespace

// Returns at once without an open log, so dumping costs nothing when logging is off.
void COCRPageLoader::DumpZeilen(const char* szText) {
    if (!m_Logger.IsOpen())
        return;
    m_Logger.WriteLog("*********** Zeilen %s", szText ? szText : "");
    for (const auto& pLine : m_aTextLines)
        pLine->Dump(m_Logger);
}

// Logs every word with the first number in its text and counts the breaks in the numbering. A word
// is in order when its number equals the previous one or is one higher, and word 0 always is. For
// example, the texts "w1", "w2", "w2", "w4" mark index 1 APPEND and index 3 ERROR, and the result
// is 1.
int COCRPageLoader::CheckWordList(const char* szHeader) {
    if (szHeader)
        m_Logger.WriteLog("%s", szHeader);
    int nErrors = 0;
    long nPrevious = -1;
    for (int i = 0; i < m_nLastWord; ++i) {
        const char* szText = m_pWords[i].sText.c_str();
        const long nNumber = FirstNumberIn(szText);
        // APPEND marks a word whose following word carries the same number.
        const bool bContinued = i + 1 < m_nLastWord && FirstNumberIn(m_pWords[i + 1].sText.c_str()) == nNumber;
        const bool bInOrder = i == 0 || nNumber == nPrevious + 1 || nNumber == nPrevious;
        const char* szMark = !bInOrder ? "ERROR" : bContinued ? "APPEND" : "";
        nErrors += !bInOrder;
        m_Logger.WriteLog("COCRWord;%d;%d;%d;%s;%s", i, static_cast<int>(nNumber), static_cast<int>(nPrevious), szText,
                          szMark);
        // The previous number moves on even after an error, so one jump counts once rather than
        // for every later word.
        nPrevious = nNumber;
    }
    if (nErrors > 0)
        m_Logger.WriteLog("CHECK %d ERRORS", nErrors);
    else
        m_Logger.WriteLog("CHECK OK");
    return nErrors;
}

// The freed entry is rotated to the end of the used range and the count shrinks, so the slot stays
// in the array beyond m_nLastWord. The other words keep their order.
bool COCRPageLoader::WordListRemoveAt(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nLastWord)
        return SetLastError(eInvalidState, "COCRPageLoader::WordListRemoveAt nIndex:%d >= m_nLastWord:%d ", nIndex,
                            m_nLastWord);
    m_pWords[nIndex].Free();
    std::rotate(m_pWords.begin() + nIndex, m_pWords.begin() + nIndex + 1, m_pWords.begin() + m_nLastWord);
    --m_nLastWord;
    return true;
}

// Fails without changing anything when source equals destination, when no entry past m_nLastWord
// is allocated, or when either index is outside the used range.
bool COCRPageLoader::WordListMoveTo(int nSource, int nDest) {
    if (nSource == nDest)
        return SetLastError(eInvalidState, "COCRPageLoader::WordListMoveTo nSourceIndex == nDestIdx");
    if (m_nLastWord >= m_nAllocatedWords)
        return SetLastError(eInvalidState, "COCRPageLoader::WordListMoveTo no spare entry. m_nLastWord:%d", m_nLastWord);
    if (nSource < 0 || nDest < 0 || nSource >= m_nLastWord || nDest >= m_nLastWord)
        return SetLastError(eInvalidState, "COCRPageLoader::WordListMoveTo nSourceIndex:%d nDestIdx:%d m_nLastWord:%d",
                            nSource, nDest, m_nLastWord);
    const auto itSource = m_pWords.begin() + nSource;
    const auto itDest = m_pWords.begin() + nDest;
    // Moving back rotates the source to the destination and shifts the words between one place
    // right: A B C D with source 3 and destination 1 gives A D B C. Moving forward shifts them
    // left: source 1 and destination 3 gives A C D B.
    if (nSource > nDest)
        std::rotate(itDest, itSource, itSource + 1);
    else
        std::rotate(itSource, itSource + 1, itDest + 1);
    return true;
}

// Each page word gets one record in page order, and SortWordText relies on that order. The page
// pointer is kept, so the page must outlive the later sort calls. m_aSortedWords holds raw
// pointers into m_aSortWords, which is why both are cleared together.
void COCRPageLoader::LoadSortWords(const COCRTextePageBuilder& page) {
    m_aSortWords.clear();
    m_aSortedWords.clear();
    for (uint32_t i = 0; i < page.nWordCount(); ++i)
        m_aSortWords.push_back(std::make_unique<COCRWord2>(page.Word(i)));
    m_pSortPage = &page;
}

// Finds the record's index by address and returns the page text at the same index. It gives ""
// without a page or for a record not found.
const char* COCRPageLoader::SortWordText(const COCRWord2& word) const {
    if (!m_pSortPage)
        return "";
    for (size_t i = 0; i < m_aSortWords.size() && i < m_pSortPage->nWordCount(); ++i)
        if (m_aSortWords[i].get() == &word)
            return m_pSortPage->sWordText(static_cast<uint32_t>(i));
    return "";
}

COCRWord2* COCRPageLoader::LeftTopOfSort() {
    COCRWord2* pTop = nullptr;
    for (const auto& p : m_aSortWords)
        if (p->nSortMark == 0 && (!pTop || p->nBaseline < pTop->nBaseline))
            pTop = p.get();
    if (!pTop)
        return nullptr;
    COCRWord2* pLeft = pTop;
    for (const auto& p : m_aSortWords)
        if (p->nSortMark == 0 && p->nBaseline - pTop->nBaseline <= p->nHeight / 2 && p->nLeft < pLeft->nLeft)
            pLeft = p.get();
    m_Logger.WriteLog("LeftTopOfSort BaseLine:%d Left:%d", pLeft->nBaseline, pLeft->nLeft);
    return pLeft;
}

// Candidates are unsorted records on the same line by the reading-order rule. Each must start no
// more than 10 left of the word's right edge and must end right of it. The smallest left edge
// wins. With a right edge of 200, a record starting at 195 qualifies and one starting at 185 does
// not.
COCRWord2* COCRPageLoader::LoadLettersFindNearestWordInLine(const COCRWord2& word) {
    COCRWord2* pNearest = nullptr;
    for (const auto& p : m_aSortWords) {
        if (p.get() == &word || p->nSortMark != 0)
            continue;
        if (std::abs(p->nBaseline - word.nBaseline) > std::max(p->nHeight, word.nHeight) / 2)
            continue;
        if (p->nLeft + 10 < word.nRight || p->nRight <= word.nRight)
            continue;
        if (!pNearest || p->nLeft < pNearest->nLeft)
            pNearest = p.get();
    }
    return pNearest;
}

// Walks back from the end to just after the last record that comes before the word. An empty list
// gives 0.
int COCRPageLoader::LoadLettersFindPosToInsert(const COCRWord2& word) const {
    int nPos = static_cast<int>(m_aSortedWords.size());
    while (nPos > 0 && !RecordComesBefore(*m_aSortedWords[nPos - 1], word))
        --nPos;
    return nPos;
}

// Follows the chain of nearest right neighbours from pStart, inserting each record at its
// reading-order place. The mark set to the list size, always at least 1, excludes the record from
// the neighbour search, so the chain cannot revisit it. The result is the number of records
// placed, 0 for null.
int COCRPageLoader::RightOfSort(COCRWord2* pStart) {
    if (!pStart)
        return 0;
    m_Logger.WriteLog("Start Line BaseLine:%d Left:%d %s", pStart->nBaseline, pStart->nLeft, SortWordText(*pStart));
    int nSorted = 0;
    for (COCRWord2* p = pStart; p; p = LoadLettersFindNearestWordInLine(*p)) {
        m_aSortedWords.insert(m_aSortedWords.begin() + LoadLettersFindPosToInsert(*p), p);
        p->nSortMark = static_cast<uint16_t>(m_aSortedWords.size());
        ++nSorted;
    }
    return nSorted;
}

// Sorts the word array into reading order, then gathers lines with a window of three lines. It
// splits lines whose base line jumps, drops empty lines and orders the rest by median base line
// before BuildWordArray.
bool COCRPageLoader::LoadWordsOld(const COCRTextePageBuilder& page, int nWidth, int nHeight, const char* /*szLogPath*/) {
    try {
        if (!ReadPageWords(page, nWidth, nHeight))
            return true;
        ComputeTypicalHeight();
        ComputeLinePitch();

        m_Logger.WriteLog("Laden 1");
        // Insertion sort: word i moves back past every word that does not come before it.
        // WordListMoveTo then rotates it into place.
        for (int i = 1; i < m_nLastWord; ++i) {
            int nInsertPos = i;
            while (nInsertPos > 0 && !ComesBeforeInReading(m_pWords[nInsertPos - 1], m_pWords[i]))
                --nInsertPos;
            if (nInsertPos == i)
                continue;
            const COCRWord& word = m_pWords[i];
            const COCRWord& prev = m_pWords[nInsertPos];
            m_Logger.WriteLog("nInsertPos:%d, Baseline:%d, %s LineAbstand:%d, PrevLeft:%d, Left:%d %s", nInsertPos,
                              word.nBaseline, word.sText.c_str(), word.overFlowCols(prev), prev.rect.left, word.rect.left,
                              prev.sText.c_str());
            WordListMoveTo(i, nInsertPos);
        }
        // The working copies in the new order.
        m_aWords.clear();
        for (int i = 0; i < m_nLastWord; ++i)
            m_aWords.push_back(std::make_unique<COCRWord>(m_pWords[i]));

        m_Logger.WriteLog("**** Start neues Verfahren");
        auto NewLine = [this] {
            m_aTextLines.push_back(std::make_unique<CTextLine>(&m_Logger, -kOldMaxLineLimit));
            return m_aTextLines.back().get();
        };
        // pPrev is the line above, pAkt the current line and pNext the line below. All three point
        // into m_aTextLines.
        CTextLine* pPrev = nullptr;
        CTextLine* pAkt = nullptr;
        CTextLine* pNext = nullptr;
        for (auto& pOwned : m_aWords) {
            COCRWord* pWord = pOwned.get();
            // The same word is retried after each window move until a break places it.
            for (;;) {
                if (!pAkt || pAkt->m_aWordList.empty()) {
                    pAkt = pAkt ? pAkt : NewLine();
                    pAkt->AddWord(pWord);
                    break;
                }
                // Half the distance between the current and previous base lines, clamped to 16–30,
                // and 30 without a previous line. A step of 50 gives 25, a step of 100 gives 30,
                // and a negative step gives 16.
                const int nLimit = std::clamp(pPrev ? (OldLineBase(*pAkt) - OldLineBase(*pPrev)) / 2 : kOldMaxLineLimit,
                                              kOldMinLineLimit, kOldMaxLineLimit);
                const int nAktAbstand = std::abs(pWord->nBaseline - OldLineBase(*pAkt));
                // INT_MAX makes a missing next line lose every distance comparison.
                const int nNextAbstand = pNext ? std::abs(pWord->nBaseline - OldLineBase(*pNext)) : INT_MAX;
                int nDistance = 0;
                if (nAktAbstand < nLimit && nAktAbstand <= nNextAbstand) {
                    if (pAkt->FindPosition(*pWord, nDistance) && pAkt->Insert(pWord)) {
                        m_Logger.WriteLog("Insert In AktLine BaseLine:%d nAktAbstand:%d, nNextAbstand:%d, Word:%s",
                                          pWord->nBaseline, nAktAbstand, nNextAbstand, pWord->sText.c_str());
                        break;
                    }
                    // It overlaps a word of the line: the one farther from the line's base line
                    // belongs to the line below.
                    pNext = pNext ? pNext : NewLine();
                    const COCRWord* pOld = pAkt->m_aWordList[static_cast<size_t>(pAkt->m_nIndexUeberschneidung)];
                    if (std::abs(pOld->nBaseline - OldLineBase(*pAkt)) > nAktAbstand && pAkt->Replace(pWord, *pNext))
                        break;
                }
                // The next line is tried when either distance is under the limit. An empty next
                // line takes the word directly.
                if (pNext && (nNextAbstand < nLimit || nAktAbstand < nLimit)) {
                    if ((pNext->m_aWordList.empty() || pNext->FindPosition(*pWord, nDistance)) &&
                        (pNext->m_aWordList.empty() ? (pNext->AddWord(pWord), true) : pNext->Insert(pWord))) {
                        m_Logger.WriteLog("Insert In NextLine BaseLine:%d nAktAbstand:%d, nNextAbstand:%d, Word:%s",
                                          pWord->nBaseline, nAktAbstand, nNextAbstand, pWord->sText.c_str());
                        break;
                    }
                }
                // A line below the window: it moves down by one line.
                if (pPrev && !pAkt->m_aWordList.empty())
                    pAkt->MoveWordsIfNeeded(*pPrev);
                pPrev = pAkt;
                pAkt = pNext ? pNext : NewLine();
                pNext = nullptr;
                m_Logger.WriteLog("Nach Move Window");
            }
        }
        // A line whose base line jumps between neighbouring words holds two lines.
        for (size_t n = 0; n < m_aTextLines.size(); ++n) {
            CTextLine& line = *m_aTextLines[n];
            std::stable_sort(line.m_aWordList.begin(), line.m_aWordList.end(),
                             [](const COCRWord* a, const COCRWord* b) { return a->rect.left < b->rect.left; });
            for (size_t i = 1; i < line.m_aWordList.size(); ++i) {
                if (std::abs(line.m_aWordList[i]->nBaseline - line.m_aWordList[i - 1]->nBaseline) < kOldMaxLineLimit)
                    continue;
                line.m_nIndexUeberschneidung = static_cast<int32_t>(i);
                m_Logger.WriteLog("SPLIT nFoundIndex:%d At %d", static_cast<int>(i), line.m_aWordList[i]->nBaseline);
                auto pBelow = std::make_unique<CTextLine>(&m_Logger, -kOldMaxLineLimit);
                line.Split(*pBelow);
                m_aTextLines.push_back(std::move(pBelow));
                break;
            }
        }
        // Removes lines left without words, such as window lines that never received one.
        std::erase_if(m_aTextLines, [](const auto& p) { return p->m_aWordList.empty(); });
        for (auto& pLine : m_aTextLines) {
            pLine->SortWordsByX();
            pLine->m_nBaseLine = MedianBaseline(*pLine);
        }
        // The stable sort keeps creation order for lines with equal median base lines.
        std::stable_sort(m_aTextLines.begin(), m_aTextLines.end(),
                         [](const auto& a, const auto& b) { return a->m_nBaseLine < b->m_nBaseLine; });
        m_Logger.WriteLog("ENDE *********** Zeilen");
        return BuildWordArray();
    } catch (const std::bad_alloc&) {
        Free();
        return SetLastError(eOutOfMemory, "COCRPageLoader::LoadWordsOld out of memory");
    }
}
