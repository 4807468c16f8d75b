// The walk over the streams of a PDF file from its start, for the readers that dig an embedded
// XML file out of a PDF (the e-invoice of a hybrid invoice, the product XML of a stored document).
// Pure, any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

enum class enStreamWalk
{
    eTaken,    // fnTake took a stream's text
    eNone,     // no stream's text was taken
    eTooLarge, // none taken, and a deflated stream was left out for inflating beyond the limit
};

// Hands every stream's text to fnTake (its text and the offset of its "stream" keyword) until fnTake
// returns true. A stream of at most 100 bytes or one holding an XML 1.0 declaration is handed as it
// stands; a larger one whose dictionary names /FlateDecode and not /Image is handed inflated first
// (at most nMaxInflated bytes), then as it stands. Empty streams are skipped.
enStreamWalk WalkPDFStreams(std::string_view sPDF, size_t nMaxInflated,
                            const std::function<bool(std::string_view sText, size_t nAt)>& fnTake);
