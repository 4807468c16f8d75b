// The text-block operations the table columns use to collect the words of their rows.
#include <algorithm>
#include <cstdlib>

#include "core/analysis/TextBlock.h"
#include "core/foundation/Tracer.h"

bool CTextBlock::IsSameBaseline(const COCRWord* pWord) const {
    // Block height 20: base lines at most 10 apart and word heights 18 to 22.
    return std::abs(m_nBaseLine - pWord->nBaseline) <= m_nHeight / 2 && std::abs(m_nHeight - pWord->nHeight) < 3;
}

bool CTextBlock::AddIfNotIn(COCRWord* pWord) {
    // The same line and height tests as IsSameBaseline, and the word may start at most one block
    // height past the right edge.
    if (std::abs(m_nBaseLine - pWord->nBaseline) > m_nHeight / 2 || std::abs(m_nHeight - pWord->nHeight) > 2 ||
        pWord->rect.left > m_rect.right + m_nHeight)
        return false;
    // A word already in the block counts as added and changes nothing.
    if (std::find(m_aWordList.begin(), m_aWordList.end(), pWord) != m_aWordList.end())
        return true;
    for (const COCRWord* pInBlock : m_aWordList) {
        // A word starting left of any block word's right edge overlaps the block and is refused.
        if (pWord->rect.left < pInBlock->rect.right) {
            Tracer().Write(98, "CTextBlock::AddIfNotIn Word %s innerhalb des TextBlocks %s", pWord->sText.c_str(),
                           m_sText.c_str());
            return false;
        }
    }
    m_sText.Append(" ");
    m_sText.Append(pWord->sText.c_str());
    m_sTextUpper.Append(" ");
    m_sTextUpper.Append(pWord->sTextUpper.c_str());
    // Index range, top, bottom and last base line are not updated here.
    m_rect.right = pWord->rect.right;
    m_aWordList.push_back(pWord);
    m_nDigits += pWord->nDigits;
    m_nNonDigits += pWord->nNonDigits;
    m_nLetters += pWord->nLetters;
    return true;
}
