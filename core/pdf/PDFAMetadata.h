// The XMP metadata packet of a PDF/A file. Values are UTF-8 and are escaped here; an empty value
// leaves its element out, so the packet says exactly what the document information says.
#pragma once

#include <string>

struct SXMPValues
{
    std::string sKeywords;
    std::string sProducer;
    std::string sTitle;
    std::string sCreator;     // the author
    std::string sCreatorTool;
    std::string sCreateDate;  // ISO 8601 with UTC offset
    std::string sModifyDate;
    std::string sDocumentId;  // 32 hex digits of the file identifier; written as a UUID
    int nPart = 1;            // PDF/A part: 1, or 3 when a file is embedded
};

std::string BuildXMPPacket(const SXMPValues& values);
