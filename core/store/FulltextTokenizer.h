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

private:
    std::string_view m_sText;
    size_t m_nPos = 0;
};
