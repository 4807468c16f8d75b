/*
 * Housekeeping of the page loader: construction with its log, release of words and lines, the
 * character-height histogram and the most frequent height taken from it, growth of the word array,
 * the stop check and log dumps. CountCharSize fills the histogram that SetCharInfo reads, so
 * ResetCharSizeArray, which Free also calls, must come before a new count.
 */
#include "core/analysis/OCRPageLoader.h"

#include <algorithm>

#include "core/foundation/Tracer.h"

COCRPageLoader::COCRPageLoader(CEnv* pEnv)
    : m_Logger(pEnv ? pEnv : CEnv::Default()), m_pEnv(pEnv) {
    SetClassName("COCRPageLoader");
}

void COCRPageLoader::Free() {
    ResetCharSizeArray();
    m_aTextLines.clear();
    m_aWords.clear();
    m_pWords.clear();
    m_nAllocatedWords = 0;
    m_nLastWord = 0;
}

void COCRPageLoader::ResetCharSizeArray() { std::fill(std::begin(m_anCharSize), std::end(m_anCharSize), 0); }

// Heights outside 1..80 go to the last slot with a trace entry; SetCharInfo never reads that slot.
void COCRPageLoader::CountCharSize(int nHeight) {
    if (nHeight >= 1 && nHeight <= 80) {
        ++m_anCharSize[nHeight];
        return;
    }
    ++m_anCharSize[kCharSizeSlots - 1];
    Tracer().Write(41, "COCRPageLoader::CountCharSize CharSize: %d nicht erwartet", nHeight);
}

void COCRPageLoader::SetCharInfo() {
    int nBest = 0;
    for (int n = 1; n <= 80; ++n) {
        if (m_anCharSize[n] > m_anCharSize[nBest])
            nBest = n;
    }
    m_nCharSize = nBest;
}

void COCRPageLoader::ReallocOneMore() {
    m_pWords.emplace_back();
    ++m_nAllocatedWords;
}

bool COCRPageLoader::ShouldAbort() {
    if (!m_bStopRequest)
        return false;
    m_Logger.WriteLog("Page %d Aboarded", m_nPage);
    m_bAborted = true;
    return true;
}

void COCRPageLoader::CloseLog() {
    m_Logger.Close();
    m_bFinished = true;
}

void COCRPageLoader::DumpWordList(const char* szHeader, int nFirst, int nCount) {
    if (!m_Logger.IsOpen())
        return;  // spares formatting every word of the page for a log nobody writes
    if (szHeader)
        m_Logger.WriteLog("%s", szHeader);
    int nStart = std::max(nFirst, 0);
    // The range is clipped to m_nLastWord: nFirst 5, nCount 10 and m_nLastWord 12 give words 5 to
    // 11.
    int nEnd = nCount == 0 ? m_nLastWord : std::min(nStart + nCount, m_nLastWord);
    for (int i = nStart; i < nEnd; ++i)
        m_Logger.WriteLog("COCRWord;%d;%s", i, m_pWords[i].sDump().c_str());
}
