// The tokenizer of the full-text index: splits an upper-case text into words at the separator
// bytes ! 0xB0 " % & / ( ) [ ] = ? \ { } * + ~ # < > | ; , : . - _ and the blank.
// A full stop inside a word is dropped and the byte after it joins the word unexamined, so
// "Z.B.:" is the one word "ZB:"; a full stop at the end of the text just ends the word.
#pragma once

#include <string>
#include <string_view>

class CFulltextTokenizer {
public:
    explicit CFulltextTokenizer(std::string_view sText) : m_sText(sText) {}
    // The next word into sWord; false at the end of the text.
    bool Next(std::string& sWord);
    // Bytes of the text read so far.
    size_t nPosition() const { return m_nPos; }

private:
    std::string_view m_sText;
    size_t m_nPos = 0;
};

// The next word of a writable NUL-terminated text, written in place over its bytes and terminated
// there; pCursor moves behind the word's separator. Null (and the cursor at the text's end) when no
// word is left.
char* GetNextWord(char*& pCursor);
