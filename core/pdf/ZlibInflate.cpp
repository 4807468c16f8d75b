/*
 * Inflates a zlib stream into a string in 64 KB chunks. Once the running total would pass the
 * caller's limit it stops and clears the output. It reports damage only when the stream decoded to
 * nothing at all.
 */
#include "core/pdf/ZlibInflate.h"

#include <zlib.h>

#include <algorithm>

enInflate InflateLimited(std::string_view sIn, size_t nMaxOut, std::string& sOut)
{
    sOut.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return enInflate::eDamaged;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sIn.data()));
    // Input longer than UINT32_MAX bytes is cut to what one uInt can describe, and the rest is
    // never read.
    stream.avail_in = static_cast<uInt>(std::min<size_t>(sIn.size(), UINT32_MAX));
    char chunk[64 * 1024];
    enInflate result = enInflate::eOk;
    for (;;)
    {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        const int nResult = inflate(&stream, Z_NO_FLUSH);
        const size_t nGot = sizeof(chunk) - stream.avail_out;
        // The limit is checked before appending, so the output never exceeds nMaxOut bytes.
        if (sOut.size() + nGot > nMaxOut)
        {
            sOut.clear();
            result = enInflate::eTooLarge;
            break;
        }
        sOut.append(chunk, nGot);
        // Z_STREAM_END: complete; any error or a stall without input: keep what was decoded.
        if (nResult != Z_OK || (nGot == 0 && stream.avail_in == 0))
            break;
    }
    inflateEnd(&stream);
    if (result == enInflate::eOk && sOut.empty())
        return enInflate::eDamaged;
    return result;
}
