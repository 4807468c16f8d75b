// A stored document's own description: the product XML its PDF embeds ("VelunoraDocument" with the
// document's values, its address and, behind the root, the sender's address).
#include <atomic>
#include <string>
#include <string_view>

#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/DocumentMasterData.h"
#include "core/analysis/StoredDocumentPDF.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Tracer.h"
#include "core/pdf/PDFStreams.h"
#include "core/pdf/XMLExtractor.h"
#include "core/pdf/XMLSerializer.h"
#include "core/store/XMLAdresse.h"

namespace {

// The opener that turns stored container bytes into PDF bytes. It is atomic so that setting it on
// one thread and loading it on another do not race. It stays null until SetStoredDocumentPDFOpener
// is called, and while it is null LoadVelunoraPDF fails with "not found".
std::atomic<StoredDocumentPDFOpener> g_Opener{nullptr};

// The root start tag that marks the PDF stream holding the product XML.
constexpr char kRoot[] = "<VelunoraDocument>";

// The text between "<sName>" and the next "</sName>"; false when either is missing.
bool Block(const std::string& sXML, const std::string& sName, std::string& sBlock) {
    const size_t nStart = sXML.find("<" + sName + ">");
    if (nStart == std::string::npos) return false;
    // Skips the '<', the name and the '>'. For "Sender" the block starts 8 characters past the
    // start of the tag.
    const size_t nFrom = nStart + sName.size() + 2;
    const size_t nEnd = sXML.find("</" + sName + ">", nFrom);
    if (nEnd == std::string::npos) return false;
    sBlock = sXML.substr(nFrom, nEnd - nFrom);
    return true;
}

// The address of block sName with the key of its master row in the record (-1 when the XML has none).
void ReadAddress(const std::string& sXML, const char* szName, CDocumentMasterData& master, CXMLAdresse& adresse,
                 ReturnAdressRow& row) {
    // The row is reset first, so a missing block leaves a zeroed row with AccessKey -1 rather than
    // values from an earlier call.
    row = ReturnAdressRow{};
    row.AccessKey = -1;
    std::string sBlock;
    // The block's text goes to the address reader with its terminating null counted in the size.
    // Any of the three failures traces at level 3 and empties all the address's texts, so the
    // later size and text passes add only empty strings for it.
    if (!Block(sXML, szName, sBlock) ||
        !adresse.OpenRead(reinterpret_cast<const uint8_t*>(sBlock.c_str()), static_cast<uint32_t>(sBlock.size() + 1)) ||
        !adresse.LoadFromStream()) {
        Tracer().Write(3, "XML Start Tag %s nicht gefunden.", szName);
        for (std::string& s : adresse.sText) s.clear();
        return;
    }
    adresse.AbortRead();
    row.Type = adresse.nType;
    // Find gives 0 when no master row holds the address's e-mail. AccessKey is therefore 0 for an
    // unknown partner and -1 only when the XML had no usable block.
    row.AccessKey = static_cast<int32_t>(master.Find(adresse));
}

}  // namespace

// Passing null makes every later load fail with "not found".
void SetStoredDocumentPDFOpener(StoredDocumentPDFOpener opener) { g_Opener = opener; }

StoredDocumentPDFOpener GetStoredDocumentPDFOpener() { return g_Opener; }

// Checks the three result pointers and opens the container through the registered opener. It then
// takes the PDF stream whose text contains the root tag, reads the document's fields and resolves
// both addresses against the master data. Finally it builds one text buffer in a size pass and a
// text pass. Any failure returns null with a last error set.
char* CDataAnalzyer::LoadVelunoraPDF(const uint8_t* pData, int nSize, ReturnDataRow* pRow, ReturnAdressRow* pAdresse,
                                     ReturnAdressRow* pSender) {
    if (pRow == nullptr || pAdresse == nullptr || pSender == nullptr)
        return SetLastError(eNullPointer, "LoadVelunoraPDF ohne Ergebnis"), nullptr;
    // The default reason is what the trace shows when no opener is registered, because the opener
    // is then never called to overwrite it.
    std::string sPDF, sReason = "no container opener";
    // The atomic is loaded once, so the null check and the call use the same opener.
    const StoredDocumentPDFOpener opener = g_Opener;
    if (pData == nullptr || nSize <= 0 || opener == nullptr ||
        !opener(pData, static_cast<uint32_t>(nSize), sPDF, sReason)) {
        Tracer().Write(3, "LoadVelunoraPDF not Found %s", sReason.c_str());
        return SetLastError(eNotFound, "LoadVelunoraPDF not Found %s", sReason.c_str()), nullptr;
    }
    std::string sXML;
    // Streams are inflated up to the extractor's limit. A stream without the root tag is passed
    // over, and the text of one that contains it is copied into sXML.
    WalkPDFStreams(sPDF, CXMLExtractor::kMaxInflated, [&](std::string_view sText, size_t) {
        if (sText.find(kRoot) == std::string_view::npos) return false;
        sXML = sText;
        return true;
    });
    if (sXML.empty()) {
        Tracer().Write(3, "keine XML Daten gefunden. %s", "Velunora.xml");
        return SetLastError(eNotFound, "keine XML Daten gefunden. %s", "Velunora.xml"), nullptr;
    }
    CXMLSerializer reader;
    // As in ReadAddress, the size includes the terminating null.
    if (!reader.OpenRead(reinterpret_cast<const uint8_t*>(sXML.c_str()), static_cast<uint32_t>(sXML.size() + 1)) ||
        !reader.ReadToElement("VelunoraDocument")) {
        Tracer().Write(3, "XML Start Tag VelunoraDocument nicht gefunden. size:%d", static_cast<int>(sXML.size()));
        return SetLastError(eNotFound, "XML Start Tag VelunoraDocument nicht gefunden. size:%d",
                            static_cast<int>(sXML.size())),
               nullptr;
    }
    *pRow = ReturnDataRow{};
    // DokuTyp and Betrag are written to the row only when their element was read, so a missing one
    // keeps the zero from the reset above.
    std::string sTitle, sTags;
    unsigned short nDokuTyp = 0;
    long long nBetrag = 0;
    reader.ReadElement("Title", sTitle);
    reader.ReadElementDate("Datum", pRow->Date);
    reader.ReadElement("Tags", sTags);
    if (reader.ReadElement("DokuTyp", nDokuTyp)) pRow->DokuTyp = nDokuTyp;
    if (reader.ReadElementBetrag("Betrag", nBetrag)) pRow->Betrag = nBetrag;
    // Entities are unescaped after reading, so the buffer gets plain characters.
    sTitle = XMLUnescape(sTitle);
    sTags = XMLUnescape(sTags);

    // Each address keeps its own object because its texts are needed again in the text pass below.
    CXMLAdresse adresse(""), sender("");
    ReadAddress(sXML, "Adresse", m_master, adresse, *pAdresse);
    ReadAddress(sXML, "Sender", m_master, sender, *pSender);
    // Only a positive key becomes the partner. Both -1 (no block) and 0 (no master row) give 0.
    pRow->AccessKeyPartner = pAdresse->AccessKey > 0 ? static_cast<uint32_t>(pAdresse->AccessKey) : 0;

    // The size pass counts two empty entries, then title and tags (their lengths go into the row),
    // then the texts of the address and the sender. The text pass below adds title, tags, address
    // and sender in that same order.
    CReturnTextGenerator gen(false);
    gen.AddTextSize("");
    gen.AddTextSize("");
    pRow->nLenBezeichnung = static_cast<uint16_t>(gen.AddTextSize(sTitle.c_str()));
    pRow->nLenTags = static_cast<uint16_t>(gen.AddTextSize(sTags.c_str()));
    adresse.AddTexteSize(gen, pAdresse);
    sender.AddTexteSize(gen, pSender);
    // The buffer is reserved for the sizes counted above. If that fails, the result is an
    // out-of-memory error and null.
    if (!gen.Alloc(0)) return SetLastError(eOutOfMemory, "LoadVelunoraPDF Alloc failed"), nullptr;
    gen.AddText(sTitle.c_str());
    gen.AddText(sTags.c_str());
    adresse.AddTexte(gen);
    sender.AddTexte(gen);
    return gen.sTexte();
}
