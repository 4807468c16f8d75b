/*
 * Holds one document's analysis record and turns it into the payment JSON. The setters check the
 * IBAN and BIC before storing them. The IBAN check and the option bits come through two atomic
 * function pointers, which fall back to built-in defaults when set to null. GenJsonData first
 * completes the record, filling in a default Reference and making the Amount's decimal comma a
 * point. It then passes the ISO date and the bank value to WriteJson, which measures the JSON and
 * then writes it in two matching passes.
 */
#include "core/pdf/AnalyzeData.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/String.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/TextUtils.h"

namespace {

// The stored IBAN is cut to this many characters. The Reference that AppendCut builds is kept to
// kMaxReference characters.
constexpr size_t kMaxIBAN = 43;
constexpr size_t kMaxReference = 140;

bool IsUpperAlpha(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The default check: after blanks are removed, the text must be 15 to 34 characters, all
// upper-case letters or digits, starting with two letters and two digits.
bool HasIBANForm(const char* pText, std::string& sChecked)
{
    sChecked = sWithoutBlanks(pText);
    if (sChecked.size() < 15 || sChecked.size() > 34 || !IsUpperAlpha(sChecked[0]) || !IsUpperAlpha(sChecked[1]) ||
        !IsDigit(sChecked[2]) || !IsDigit(sChecked[3]))
        return false;
    for (char c : sChecked)
        if (!IsUpperAlpha(c) && !IsDigit(c))
            return false;
    return true;
}

uint32_t NoOptions()
{
    return 0;
}

// Atomic, so a hook registered on one thread can be read on any other without a data race.
std::atomic<AnalyzeIBANCheck> g_IBANCheck{&HasIBANForm};
std::atomic<AnalyzeOptionsSource> g_OptionsSource{&NoOptions};

std::string sJsonEscaped(const std::string& s)
{
    CString escaped;
    escaped.ConvertToJsonEscaped(s.c_str());
    return std::string(escaped.c_str(), escaped.GetLength());
}

// Appends only as much of sMore as still fits under kMaxReference. For example, with s at 130
// characters and sMore at 20, 10 characters are appended; with s at 140 or more, nothing is
// appended.
void AppendCut(std::string& s, const std::string& sMore)
{
    s += sMore.substr(0, kMaxReference - std::min(s.size(), kMaxReference));
}

} // namespace

// Reorders "dd.mm.yyyy" by position, so "03.07.2024" gives "2024-07-03"; the separators are never
// checked.
std::string CAnalyzeData::sISODate(const std::string& sDate)
{
    if (sDate.size() < 6)
        return {};
    const std::string sISO = sDate.substr(6, 4) + "-" + sDate.substr(3, 2) + "-" + sDate.substr(0, 2);
    return sISO.substr(0, 19);
}

void SetAnalyzeIBANCheck(AnalyzeIBANCheck check)
{
    g_IBANCheck = check != nullptr ? check : &HasIBANForm;
}

void SetAnalyzeOptionsSource(AnalyzeOptionsSource source)
{
    g_OptionsSource = source != nullptr ? source : &NoOptions;
}

uint32_t AnalyzeOptions()
{
    return g_OptionsSource.load()();
}

CAnalyzeData::CAnalyzeData()
{
    Clear();
}

void CAnalyzeData::Clear()
{
    // Every text field is listed here, so a new field must be added to keep Clear complete.
    for (std::string* p : {&Name1, &Zipcode, &City, &Street, &Phone, &CustomerId, &InvoiceId, &Date, &Amount,
                           &Reference, &SEPACreditor, &m_sIBAN, &m_sBIC})
        p->clear();
}

bool CAnalyzeData::SetIBAN(const char* pIBAN)
{
    std::string sChecked;
    // On failure m_sIBAN is left untouched. The empty-result test also rejects a registered check
    // that succeeds without filling sChecked.
    if (pIBAN == nullptr || !g_IBANCheck.load()(pIBAN, sChecked) || sChecked.empty())
        return false;
    m_sIBAN = sChecked.substr(0, kMaxIBAN);
    return true;
}

bool CAnalyzeData::SetBIC(const char* pBIC)
{
    // Cleared first, so every rejected text leaves the BIC empty.
    m_sBIC.clear();
    const std::string s = pBIC != nullptr ? pBIC : "";
    if (s.size() != 8 && s.size() != 11)
        return false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        // The first six characters (bank and country code) must be letters. The rest may be
        // letters or digits, so "DEUTDEFF" passes.
        const bool bOk = i < 6 ? IsUpperAlpha(s[i]) : (IsUpperAlpha(s[i]) || IsDigit(s[i]));
        if (!bOk)
            return false;
    }
    m_sBIC = s;
    return true;
}

std::string CAnalyzeData::BankverbindungJSON() const
{
    // Reads the option bits on each call, so a later registration changes the result.
    return BankverbindungJSON((AnalyzeOptions() & kAnalyzeBankObjects) != 0);
}

std::string CAnalyzeData::BankverbindungJSON(bool bObjects) const
{
    if (m_sIBAN.empty())
        return "[]";
    if (bObjects)
        return "[{\"BIC\":\"" + sJsonEscaped(m_sBIC) + "\",\"IBAN\":\"" + sJsonEscaped(m_sIBAN) + "\"}]";
    return "[\"" + sJsonEscaped(m_sIBAN) + "\"]";
}

char* CAnalyzeData::GenJsonData()
{
    const uint32_t nOptions = AnalyzeOptions();
    const std::string sDate = sISODate(Date);
    // Only the first comma is replaced; "1.234,56" becomes "1.234.56".
    const size_t nComma = Amount.find(',');
    if (nComma != std::string::npos)
        Amount[nComma] = '.';
    // A default is built only for an empty Reference, giving for example "<customer label>:123
    // <invoice label>:R-7 <from label> 2024-07-03". Each part is skipped when its field is empty.
    if (Reference.empty())
    {
        const CTextResourcen& texts = TextResourcen();
        if (!CustomerId.empty())
            AppendCut(Reference, std::string(texts.sTextBase(CTextResourcen::eTextCustomerNoLabel)) + ":" + CustomerId);
        if (!InvoiceId.empty())
            AppendCut(Reference, (Reference.empty() ? "" : " ") +
                                     std::string(texts.sTextBase(CTextResourcen::eTextInvoiceNoShortLabel)) + ":" +
                                     InvoiceId);
        if (!sDate.empty())
            AppendCut(Reference, (Reference.empty() ? "" : " ") +
                                     std::string(texts.sTextBase(CTextResourcen::eTextFromLabel)) + " " + sDate);
    }
    const bool bObjects = (nOptions & kAnalyzeBankObjects) != 0;
    // The bank value is filed under "Bank" as objects or under "IBAN" as plain strings, following
    // the same bit.
    return WriteJson(sDate, bObjects ? "Bank" : "IBAN", BankverbindungJSON(bObjects),
                     (nOptions & kAnalyzeSEPACreditor) != 0);
}

char* CAnalyzeData::WriteJson(const std::string& sDate, const char* pBankKey, const std::string& sBank,
                              bool bCreditor)
{
    // An empty Amount is written as "0.00" rather than an empty string.
    const char* pAmount = Amount.empty() ? "0.00" : Amount.c_str();
    CReturnTextGenerator gen(true);
    // Two passes over the same items: sizes, then the text.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        // Both passes must add the same items in the same order, because the sizes from pass 0
        // decide the buffer that pass 1 fills.
        const bool bSize = nPass == 0;
        auto item = [&](const char* pName, const char* pText, bool bRaw = false) {
            if (bSize)
                gen.AddTextSizeJson(pName, pText, false, bRaw);
            else
                gen.AddTextJson(pName, pText, false, false, bRaw);
        };
        if (bSize)
            gen.AddFolderSizeJson("Address");
        else
            gen.AddFolderJson("Address");
        item("Name1", Name1.c_str());
        item("Name2", "");
        item("Name3", "");
        item("Zipcode", Zipcode.c_str());
        item("City", City.c_str());
        item("Street", Street.c_str());
        item("Phone", Phone.c_str());
        item("CustomerId", CustomerId.c_str());
        // Added raw because sBank is already JSON (a list), so it must not be quoted again.
        item(pBankKey, sBank.c_str(), true);
        if (!bSize)
            gen.CloseFolderJson();
        item("Date", sDate.c_str());
        item("Amount", pAmount);
        item("InvoiceId", InvoiceId.c_str());
        item("Reference", Reference.c_str());
        if (bCreditor)
            item("SEPACreditor", SEPACreditor.c_str());
        // The buffer is allocated once, after the size pass; when that fails, nothing is written
        // and null is returned.
        if (bSize && !gen.Alloc(0))
            return nullptr;
    }
    return gen.sTexte();
}
