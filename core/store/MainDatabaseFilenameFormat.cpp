// Document file names built from a format of placeholders "<n[:date format][$length]>".
#include <cctype>
#include <cstring>

#include "core/foundation/DateFormat.h"
#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"
#include "core/store/PartnerTexts.h"
#include "core/store/ReadableFilename.h"
#include "core/store/RowHistory.h"
#include "core/store/RowTexts.h"

namespace {

// The name used when no format is given. It is cut to fit the caller's buffer.
constexpr char kUnknown[] = "unkonwn";

// bNumber is set once a digit has been read. bLength is set by any "$", even one with no digits
// after it; nLength then stays 0 and the value is cut to nothing.
struct SPlaceholder {
    bool bNumber = false;
    uint32_t nValue = 0;
    std::string sDateFormat;
    bool bLength = false;
    size_t nLength = 0;
};

// The text between "<" and ">": a decimal number, then ":" and a date format, then "$" and a
// length. A placeholder without a number stands for no value.
SPlaceholder ParsePlaceholder(const std::string& s) {
    SPlaceholder p;
    size_t i = 0;
    // The cap stops growth before overflow. For "1234567", 123456 is read and the "7" is left, so
    // the date format is not read either. A value of 8 or more falls to the default case of
    // GetValue, which gives an empty text.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && p.nValue < 100000; ++i) {
        p.bNumber = true;
        p.nValue = p.nValue * 10 + static_cast<uint32_t>(s[i] - '0');
    }
    // The date format runs from just after ":" up to the first "$". For example, "1:%d.%m$8" gives
    // value 1, format "%d.%m" and length 8. A "$" can therefore never be part of the date format.
    const size_t nDollar = s.find('$', i);
    if (i < s.size() && s[i] == ':') p.sDateFormat = s.substr(i + 1, nDollar == std::string::npos ? std::string::npos : nDollar - i - 1);
    if (nDollar != std::string::npos) {
        p.bLength = true;
        for (size_t j = nDollar + 1; j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) && p.nLength < 100000; ++j)
            p.nLength = p.nLength * 10 + static_cast<size_t>(s[j] - '0');
    }
    return p;
}

}  // namespace

// Maps field numbers 0 to 7 to texts taken from the row and from the database's lists. Any other
// number yields an empty text.
void CMainDatabase::GetValue(uint32_t nValue, const CMainData& row, const char* szDateFormat, CString& sText) {
    CStoreLockGuard guard(m_lock, "GetValue");
    switch (nValue) {
        case 0: sText = sFormatC("%u", static_cast<uint32_t>(row.Revision)).c_str(); break;
        // When Date is 0, the creation time is formatted instead.
        case 1: sText = sDateFormat(row.Date != 0 ? row.Date : row.Created, szDateFormat); break;
        case 2: sText = m_db->dokuTypes.GetText(row.DokuTyp); break;
        case 3: sText = m_db->subjects.GetText(row.Bezeichnung); break;
        case 4: sText = sPartnerLine(*this, m_db->adressStamm, row.Partner).c_str(); break;
        case 5: sText = sTagText(*m_db, row.TagValues).c_str(); break;
        // Only bit 0 of Flags is tested.
        case 6: sText = (row.Flags & 1) ? "Ja" : "Nein"; break;
        case 7: sText = sAmountText(row.Betrag).c_str(); break;
        default: sText = ""; break;
    }
}

// A "<" without its ">" is copied as it stands.
bool CMainDatabase::GetReadableDocFilenameFormat(uint32_t nKey, char* szBuffer, uint32_t nMaxLen,
                                                 const char* szFormat) {
    CStoreLockGuard guard(m_lock, "GetReadableDocFilenameFormat");
    // Keys start at 1. The key is checked before the row at nKey - 1 is read.
    if (!CheckKey(nKey, "GetReadableDocFilenameFormat")) return false;
    if (szBuffer == nullptr || nMaxLen == 0)
        return SetLastError(eInvalidData, "GetReadableDocFilenameFormat nMaxLen:%u zu klein", nMaxLen);
    std::string sName;
    if (szFormat == nullptr || *szFormat == '\0') {
        // One byte is kept for the terminator. For example, nMaxLen 4 gives "unk".
        sName = std::string(kUnknown).substr(0, nMaxLen - 1);
    } else {
        const CMainData row = m_db->rows[nKey - 1];
        std::string sExpanded;
        for (const char* p = szFormat; *p;) {
            // The search for ">" runs on past any later "<". For "<a<1>", the placeholder text is
            // "a<1"; it starts with no digit, so it expands to nothing.
            const char* pClose = *p == '<' ? std::strchr(p, '>') : nullptr;
            if (pClose == nullptr) {
                sExpanded += *p++;
                continue;
            }
            const SPlaceholder placeholder = ParsePlaceholder(std::string(p + 1, pClose));
            CString sValue;
            // Without a number, sValue stays empty and the placeholder adds nothing, apart from
            // any cut.
            if (placeholder.bNumber) GetValue(placeholder.nValue, row, placeholder.sDateFormat.c_str(), sValue);
            std::string s = sValue.c_str();
            // The cut counts bytes, not characters.
            if (placeholder.bLength) s = sLeftBytes(s, placeholder.nLength);
            sExpanded += s;
            p = pClose + 1;
        }
        // nMaxLen is passed on as the limit for the name that is copied, with its terminator, into
        // szBuffer below.
        sName = ReadableFilename(nullptr, sExpanded.c_str(), nMaxLen);
    }
    std::memcpy(szBuffer, sName.c_str(), sName.size() + 1);
    return true;
}
