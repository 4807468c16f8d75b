// CAnalyzeData: the analysis result of one document as texts (payee address, bank account,
// invoice number, date, amount, reference), filled by the e-invoice reader, and the payment JSON
// built from it. One object per thread.
//
// The record sits below the document analysis (which owns the reader), so the two things it needs
// from there come through hooks the analysis registers at start-up: the strict IBAN check and the
// analysis option bits of the document-level collector.
#pragma once

#include <cstdint>
#include <string>

// Checks an IBAN text; on success sChecked holds the checked IBAN (no blanks). Until the analysis
// registers its check, a text is accepted as it stands without blanks when it has the form of an
// IBAN (two letters, two digits, 11 to 30 letters or digits).
using AnalyzeIBANCheck = bool (*)(const char* pText, std::string& sChecked);
// The analysis option bits (1 accounts under "Bank", 2 "PaymentState", 4 "Currency",
// 8 "SEPACreditor"); 0 until the analysis registers its source.
using AnalyzeOptionsSource = uint32_t (*)();

// Registered once at start-up (null restores the default); any thread may read them.
void SetAnalyzeIBANCheck(AnalyzeIBANCheck check);
void SetAnalyzeOptionsSource(AnalyzeOptionsSource source);
uint32_t AnalyzeOptions();

inline constexpr uint32_t kAnalyzeBankObjects = 1;
inline constexpr uint32_t kAnalyzeSEPACreditor = 8;

class CAnalyzeData
{
public:
    CAnalyzeData();
    virtual ~CAnalyzeData() = default;

    // Empties the texts and the account.
    virtual void Clear();

    // Stores the checked form of a valid IBAN (at most 43 characters) and returns true; an
    // invalid text leaves the record unchanged and returns false.
    bool SetIBAN(const char* pIBAN);
    // Stores a text of BIC form (4 letters, 2-letter country, 2 letters or digits, optionally 3
    // more); any other text empties the BIC and returns false.
    bool SetBIC(const char* pBIC);
    const std::string& sIBAN() const { return m_sIBAN; }
    const std::string& sBIC() const { return m_sBIC; }

    // The bank value: "[]" without IBAN, else a list of the quoted IBAN or (option bit 1) of one
    // object with "BIC" and "IBAN"; the texts are JSON-escaped.
    std::string BankverbindungJSON() const;
    // The same, with the list of one object (bObjects) or of the quoted IBAN.
    std::string BankverbindungJSON(bool bObjects) const;

    // The payment JSON (a malloc'd text the caller frees; null when it cannot be allocated). An
    // empty Reference is first filled with a default built from customer number, invoice number
    // and date; the first comma of Amount becomes a point. Both changes stay in the record.
    virtual char* GenJsonData();

    std::string Name1, Zipcode, City, Street, Phone, CustomerId, InvoiceId;
    std::string Date; // dd.mm.yyyy
    std::string Amount;
    std::string Reference, SEPACreditor;

protected:
    // The payment JSON of the record as it stands (malloc'd; null when it cannot be allocated): the
    // "Address" object with the bank value sBank (raw JSON) under pBankKey, then Date (sDate),
    // Amount, InvoiceId, Reference and, with bCreditor, SEPACreditor.
    char* WriteJson(const std::string& sDate, const char* pBankKey, const std::string& sBank, bool bCreditor);
    // "yyyy-mm-dd" of a "dd.mm.yyyy" date; empty for a shorter text.
    static std::string sISODate(const std::string& sDate);

private:
    std::string m_sIBAN;
    std::string m_sBIC;
};
