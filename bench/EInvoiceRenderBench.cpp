// Rendering a generated CII invoice of 1,000 line items through the shipped template into a PDF
// built in memory. The invoice is built once, outside the timed loop; the process's peak resident
// memory is reported after the runs (goal: under 1 s per rendering, under 64 MiB).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "core/pdf/ErechnungToPDF.h"
#include "core/pdf/eAPDFWriterText.h"

namespace {

// Builds the XML text in three parts: a fixed header, nLines item blocks, and a fixed trailer
// holding the seller, buyer and totals.
std::string GeneratedInvoice(int nLines)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsm:CrossIndustryInvoice "
                    "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
                    "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\" "
                    "xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n"
                    "<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn:cen.eu:"
                    "en16931:2017</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>\n"
                    "<rsm:ExchangedDocument><ram:ID>R-1000</ram:ID><ram:TypeCode>380</ram:TypeCode><ram:IssueDateTime>"
                    "<udt:DateTimeString format=\"102\">20240703</udt:DateTimeString></ram:IssueDateTime>"
                    "</rsm:ExchangedDocument>\n<rsm:SupplyChainTradeTransaction>\n";
    // Items are numbered from 1. With i = 7, the block carries LineID 7, "Lieferung 7" and
    // "Artikel 7" followed by the long product name.
    for (int i = 1; i <= nLines; ++i)
    {
        const std::string n = std::to_string(i);
        // Each item is 2.000 × 12.50 = 25.00 at 19 %. With 1000 items that is 25,000.00 net,
        // 4,750.00 tax and 29,750.00 due, which are the totals in the trailer.
        s += "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>" + n +
             "</ram:LineID><ram:IncludedNote><ram:Content>Lieferung " + n +
             "</ram:Content></ram:IncludedNote></ram:AssociatedDocumentLineDocument>"
             "<ram:SpecifiedTradeProduct><ram:Name>Artikel " + n +
             " mit einer etwas l\xC3\xA4ngeren Bezeichnung, die in der Spalte umbricht</ram:Name></ram:SpecifiedTradeProduct>"
             "<ram:SpecifiedLineTradeAgreement><ram:NetPriceProductTradePrice><ram:ChargeAmount>12.50</ram:ChargeAmount>"
             "</ram:NetPriceProductTradePrice></ram:SpecifiedLineTradeAgreement><ram:SpecifiedLineTradeDelivery>"
             "<ram:BilledQuantity unitCode=\"H87\">2.000</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>"
             "<ram:SpecifiedLineTradeSettlement><ram:ApplicableTradeTax><ram:TypeCode>VAT</ram:TypeCode>"
             "<ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>"
             "<ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>25.00</ram:LineTotalAmount>"
             "</ram:SpecifiedTradeSettlementLineMonetarySummation></ram:SpecifiedLineTradeSettlement>"
             "</ram:IncludedSupplyChainTradeLineItem>\n";
    }
    // The totals here are fixed text and are not computed from nLines.
    s += "<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>Lieferant GmbH</ram:Name>"
         "<ram:PostalTradeAddress><ram:PostcodeCode>10115</ram:PostcodeCode><ram:LineOne>Weg 1</ram:LineOne>"
         "<ram:CityName>Berlin</ram:CityName></ram:PostalTradeAddress></ram:SellerTradeParty><ram:BuyerTradeParty>"
         "<ram:Name>Kunde AG</ram:Name></ram:BuyerTradeParty></ram:ApplicableHeaderTradeAgreement>\n"
         "<ram:ApplicableHeaderTradeSettlement><ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>"
         "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode><ram:PayeePartyCreditorFinancialAccount>"
         "<ram:IBANID>DE89370400440532013000</ram:IBANID></ram:PayeePartyCreditorFinancialAccount>"
         "</ram:SpecifiedTradeSettlementPaymentMeans><ram:ApplicableTradeTax><ram:CalculatedAmount>4750.00"
         "</ram:CalculatedAmount><ram:TypeCode>VAT</ram:TypeCode><ram:BasisAmount>25000.00</ram:BasisAmount>"
         "<ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>"
         "<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:LineTotalAmount>25000.00</ram:LineTotalAmount>"
         "<ram:TaxTotalAmount currencyID=\"EUR\">4750.00</ram:TaxTotalAmount><ram:GrandTotalAmount>29750.00"
         "</ram:GrandTotalAmount><ram:DuePayableAmount>29750.00</ram:DuePayableAmount>"
         "</ram:SpecifiedTradeSettlementHeaderMonetarySummation></ram:ApplicableHeaderTradeSettlement>\n"
         "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>\n";
    // For 1000 items the text runs to several hundred kilobytes, which xml_KiB reports.
    return s;
}

void BM_RenderInvoice1000Lines(benchmark::State& state)
{
    // Built once outside the loop, so the timing covers only rendering.
    const std::string sXML = GeneratedInvoice(1000);
    const std::string sTemplate = std::string(VELUNORA_RESOURCE_DIR) + "/XRechnungTemplate.txt";
    size_t nPdfBytes = 0;
    for (auto _ : state)
    {
        // Writer and renderer are fresh in every iteration, so each pass parses and writes a whole
        // PDF from the start. Open(nullptr) keeps the PDF in memory.
        CeAPDFWriterText writer;
        CErechnungToPDF renderer;
        // Steps run in order: open the writer, load the template and XML, parse, close the PDF.
        // The first one that fails ends the chain.
        if (!writer.Open(nullptr) ||
            !renderer.Open(&writer, sTemplate.c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                           static_cast<int>(sXML.size())) ||
            !renderer.Parse(false) || !writer.ClosePDF(false))
        {
            // The benchmark returns before the counters are set, so a failed run reports no sizes.
            state.SkipWithError("rendering failed");
            return;
        }
        // Every iteration renders the same input, so the size from the last one stands for all.
        nPdfBytes = writer.FileSize();
    }
    // RUSAGE_SELF covers the whole process, so the peak also includes building the XML and
    // everything earlier in the run.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["xml_KiB"] = static_cast<double>(sXML.size()) / 1024;
    state.counters["pdf_KiB"] = static_cast<double>(nPdfBytes) / 1024;
    // On Linux ru_maxrss is given in KiB, and dividing by 1024 gives MiB.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_RenderInvoice1000Lines)->Unit(benchmark::kMillisecond);

} // namespace
