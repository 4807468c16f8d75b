// The search for an e-invoice among the streams of a PDF (a hybrid invoice embeds it as a file).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/pdf/XMLExtractor.h"
#include "core/pdf/PDFStreams.h"

bool CXMLExtractor::ReadZUGFeRD(const char* pPDF, int nSize)
{
    // The record and last error are reset first, so a failure leaves an empty record and only this
    // call's message.
    Clear();
    ResetLastError();
    if (pPDF == nullptr || nSize <= 0)
        return SetLastError(eInvalidData, "ReadZUGFeRD keine Daten");
    const std::string_view sPDF(pPDF, static_cast<size_t>(nSize));
    bool bRead = false;
    // The callback gets each stream, inflated up to kMaxInflated bytes; returning true claims it,
    // which the walk reports as eTaken.
    const enStreamWalk walk = WalkPDFStreams(sPDF, kMaxInflated, [&](std::string_view s, size_t nAt) {
        // GetType also stores the type that ExtractText uses next.
        if (GetType(s.data(), static_cast<int>(s.size())) == eEInvoiceUnknown)
            return false;
        Tracer().Write(41, "ReadZUGFeRD type %d in stream at %u", nType(), static_cast<unsigned>(nAt));
        // The first stream that classifies decides the result, even when its extraction fails.
        bRead = ExtractText(s.data(), static_cast<int>(s.size()));
        return true;
    });
    if (walk == enStreamWalk::eTaken)
        return bRead;
    // A stream too large to inflate gets its own message instead of "not found".
    if (walk == enStreamWalk::eTooLarge)
        return SetLastError(eTooLong, "ReadZUGFeRD Stream gr\xF6\xDF\x65r als %u Bytes entpackt",
                            static_cast<unsigned>(kMaxInflated));
    return SetLastError(eNotFound, "ReadZUGFeRD keine E-Rechnung gefunden");
}

const char* CXMLExtractor::AnalyzePDF(const char* pPath, ReturnDataRow* pRow, ReturnAdressRow* pAddress,
                                      ReturnAnalyzeData* pAnalysis)
{
    // Cleared first, so after a failed call m_sResult holds no earlier result.
    m_sResult.clear();
    CSerializer file(pPath, false);
    // A null path is rejected before OpenRead is called.
    if (pPath == nullptr || !file.OpenRead())
        return SetLastError(eInvalidData, "Die Datei %s kann nicht ge\xF6\x66\x66net werden", pPath ? pPath : ""),
               nullptr;
    const uint32_t nSize = file.FileSize();
    if (nSize > kMaxPDFSize)
        return SetLastError(eTooLong, "AnalyzePDF %s: %u Bytes, erlaubt %u", pPath, nSize, kMaxPDFSize), nullptr;
    std::string sPDF(nSize, '\0');
    // An empty file skips Read; ReadZUGFeRD then refuses the empty data.
    if (nSize != 0 && !file.Read(sPDF.data(), nSize))
        return SetLastError(eInvalidData, "Die Datei %s kann nicht gelesen werden", pPath), nullptr;
    // ReadZUGFeRD's own message is replaced by this one naming the file.
    if (!ReadZUGFeRD(sPDF.data(), static_cast<int>(sPDF.size())))
        return SetLastError(eInvalidData, "Kein XML gefunden: %s", pPath), nullptr;
    // The three records are cleared only once an invoice has been read.
    if (pRow != nullptr)
        *pRow = ReturnDataRow{};
    if (pAddress != nullptr)
        *pAddress = ReturnAdressRow{};
    if (pAnalysis != nullptr)
        *pAnalysis = ReturnAnalyzeData{};
    // Only the first comma becomes a point: "1234,56" turns into "1234.56".
    const size_t nComma = Amount.find(',');
    if (nComma != std::string::npos)
        Amount[nComma] = '.';
    // The same bank text goes into the JSON and gives the address record's bank length.
    const std::string sBank = BankverbindungJSON(true);
    // WriteJson's buffer is released with std::free on every return path.
    const std::unique_ptr<char, decltype(&std::free)> pJson(WriteJson(sISODate(Date), "Bank", sBank, false),
                                                            &std::free);
    if (!pJson)
        return SetLastError(eOutOfMemory, "AnalyzePDF Alloc failed"), nullptr;
    if (pAddress != nullptr)
    {
        // The address record's texts: names, country, postcode, city, street, e-mail, phone,
        // customer number, bank connection, website.
        const std::string* aTexts[] = {&Name1, nullptr, nullptr, nullptr, &Zipcode, &City,
                                       &Street, nullptr, &Phone, &CustomerId, &sBank, nullptr};
        // Keeps the text list in step with the length array of the address record.
        static_assert(std::size(aTexts) == std::size(ReturnAdressRow{}.nLen));
        for (size_t i = 0; i < std::size(aTexts); ++i)
            pAddress->nLen[i] = static_cast<uint16_t>(aTexts[i] ? std::min<size_t>(aTexts[i]->size(), 0xFFFF) : 0);
    }
    // The copy outlives the freed JSON buffer, so the pointer stays valid until the next
    // AnalyzePDF.
    m_sResult = pJson.get();
    return m_sResult.c_str();
}
