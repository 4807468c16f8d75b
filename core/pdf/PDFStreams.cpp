/*
 * Scans the raw PDF text for "stream" ... "endstream" pairs in file order and hands each body to
 * fnTake. A large FlateDecode body that is not an image is first offered inflated, then raw. The
 * walk ends at the first stream fnTake accepts or at the last pair found. An inflation over the
 * limit is remembered and reported only when nothing was taken.
 */
#include "core/pdf/PDFStreams.h"

#include <string>

#include "core/pdf/ZlibInflate.h"

namespace {

constexpr size_t kSmallStream = 100;

// The dictionary in front of the "stream" keyword at nStream, back to its object's " obj".
std::string_view sStreamDictionary(std::string_view sPDF, size_t nStream)
{
    // With no " obj" before the keyword, the dictionary is taken from the file start.
    const size_t nObj = sPDF.rfind(" obj", nStream);
    const size_t nFrom = nObj == std::string_view::npos ? 0 : nObj;
    return sPDF.substr(nFrom, nStream - nFrom);
}

bool HasXMLDeclaration(std::string_view s)
{
    return s.find("<?xml version=\"1.0\"") != std::string_view::npos ||
           s.find("<?xml version='1.0'") != std::string_view::npos;
}

} // namespace

enStreamWalk WalkPDFStreams(std::string_view sPDF, size_t nMaxInflated,
                            const std::function<bool(std::string_view sText, size_t nAt)>& fnTake)
{
    bool bTooLarge = false;
    // One buffer is reused for every inflated stream, and fnTake sees it only until the next
    // inflation.
    std::string sInflated;
    size_t nPos = 0;
    while (true)
    {
        const size_t nStream = sPDF.find("stream", nPos);
        if (nStream == std::string_view::npos || nStream == 0)
            break;
        const size_t nEnd = sPDF.find("endstream", nStream + 6);
        if (nEnd == std::string_view::npos)
            break;
        // Resuming inside "endstream" skips the "stream" within it, so the next search finds the
        // following stream.
        nPos = nEnd + 7;
        if (nStream >= 3 && sPDF.compare(nStream - 3, 3, "end") == 0)
            continue; // the "stream" of an "endstream" without a start
        // The line end after "stream" (CRLF or LF) and the one before "endstream" (CRLF, LF or CR)
        // are not part of the data.
        size_t nData = nStream + 6;
        if (sPDF.compare(nData, 2, "\r\n") == 0)
            nData += 2;
        else if (nData < nEnd && sPDF[nData] == '\n')
            nData += 1;
        size_t nDataEnd = nEnd;
        if (nDataEnd >= nData + 2 && sPDF.compare(nDataEnd - 2, 2, "\r\n") == 0)
            nDataEnd -= 2;
        else if (nDataEnd > nData && (sPDF[nDataEnd - 1] == '\n' || sPDF[nDataEnd - 1] == '\r'))
            nDataEnd -= 1;
        if (nDataEnd <= nData)
            continue;
        const std::string_view sData = sPDF.substr(nData, nDataEnd - nData);
        // A body of 100 bytes or fewer, or one that already reads as XML, is never inflated.
        if (sData.size() > kSmallStream && !HasXMLDeclaration(sData))
        {
            const std::string_view sDict = sStreamDictionary(sPDF, nStream);
            if (sDict.find("/FlateDecode") != std::string_view::npos && sDict.find("/Image") == std::string_view::npos)
            {
                const enInflate result = InflateLimited(sData, nMaxInflated, sInflated);
                if (result == enInflate::eTooLarge)
                    bTooLarge = true;
                else if (result == enInflate::eOk && fnTake(sInflated, nStream))
                    return enStreamWalk::eTaken;
            }
        }
        // The raw body is still offered when inflation failed, hit the limit or was declined by
        // fnTake.
        if (fnTake(sData, nStream))
            return enStreamWalk::eTaken;
    }
    return bTooLarge ? enStreamWalk::eTooLarge : enStreamWalk::eNone;
}
