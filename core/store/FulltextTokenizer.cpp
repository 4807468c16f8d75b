/*
 * Splits text into words at a fixed set of separator bytes for the full-text index.
 * CFulltextTokenizer::Next hands out one word per call and keeps its read position between calls.
 * GetNextWord runs a fresh tokenizer on a writable C string, writes the word back over its own
 * bytes and moves the caller's cursor past the word's end.
 */
#include "core/store/FulltextTokenizer.h"

namespace {

bool IsSeparator(unsigned char c) {
    switch (c) {
        case '!': case 0xB0: case '"': case '%': case '&': case '/': case '(': case ')': case '[': case ']':
        case '=': case '?': case '\\': case '{': case '}': case '*': case '+': case '~': case '#': case '<':
        case '>': case '|': case ';': case ',': case ':': case '.': case '-': case '_': case ' ':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool CFulltextTokenizer::Next(std::string& sWord) {
    sWord.clear();
    const size_t nSize = m_sText.size();
    while (m_nPos < nSize && IsSeparator(static_cast<unsigned char>(m_sText[m_nPos]))) ++m_nPos;
    while (m_nPos < nSize) {
        const char c = m_sText[m_nPos++];
        if (c == '\0') {  // an embedded NUL ends the text
            m_nPos = nSize;
            break;
        }
        // Trace of "A.-B C": 'A' is kept, the full stop is dropped and '-' is taken without the
        // separator test, then 'B' is kept and the blank ends the word. The word is "A-B" and the
        // position is 6, behind the blank.
        if (c == '.') {
            if (m_nPos >= nSize || m_sText[m_nPos] == '\0') break;
            sWord.push_back(m_sText[m_nPos++]);
            continue;
        }
        if (IsSeparator(static_cast<unsigned char>(c))) break;
        sWord.push_back(c);
    }
    return !sWord.empty();
}

char* GetNextWord(char*& pCursor) {
    if (pCursor == nullptr) return nullptr;
    const std::string_view sText(pCursor);
    CFulltextTokenizer tokenizer(sText);
    std::string sWord;
    if (!tokenizer.Next(sWord)) {
        pCursor += sText.size();
        return nullptr;
    }
    size_t nStart = 0;
    while (IsSeparator(static_cast<unsigned char>(pCursor[nStart]))) ++nStart;
    // The word is never longer than the bytes it came from, so it fits in place.
    char* pWord = pCursor + nStart;
    sWord.copy(pWord, sWord.size());
    // The terminator overwrites the separator or NUL that ended the word, never an unread byte.
    // For "AB CD" the blank at 2 becomes NUL and the cursor moves 3 bytes on to "CD".
    pWord[sWord.size()] = '\0';
    pCursor += tokenizer.nPosition();
    return pWord;
}
