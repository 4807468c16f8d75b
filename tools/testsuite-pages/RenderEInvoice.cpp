// Renders an e-invoice XML file through a template into a PDF, as the e-invoice import does.
// Usage: render-einvoice <template> <invoice.xml> <out.pdf>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/pdf/ErechnungToPDF.h"
#include "core/pdf/eAPDFWriterText.h"

// Exits with 2 on a wrong argument count, with 1 after any read, open, parse or write failure, and
// with 0 only once the PDF is closed.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <template> <invoice.xml> <out.pdf>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string sXML((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof along with failbit, so only a stream that failed before its end,
    // such as one that never opened, is reported.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    CeAPDFWriterText writer;
    CErechnungToPDF renderer;
    if (!writer.Open(argv[3])) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[3], writer.sLastError());
        return 1;
    }
    if (!renderer.Open(&writer, argv[1], reinterpret_cast<const unsigned char*>(sXML.c_str()),
                       static_cast<int>(sXML.size())) ||
        !renderer.Parse(false)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], renderer.sLastError());
        return 1;
    }
    // ClosePDF runs only after Parse succeeded, and its failure is reported against the output
    // path.
    if (!writer.ClosePDF(false)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], writer.sLastError());
        return 1;
    }
    return 0;
}
