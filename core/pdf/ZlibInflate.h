// Inflates zlib data (a PDF /FlateDecode stream) with a limit on the output, so that a small
// stream cannot make the reader allocate without bound. Pure, any thread.
#pragma once

#include <string>
#include <string_view>

enum class enInflate
{
    eOk,
    eDamaged,  // not zlib data, or cut short before any output
    eTooLarge, // the output would exceed the limit
};

// sOut holds the inflated bytes (of a stream cut short: what was decoded before the cut).
enInflate InflateLimited(std::string_view sIn, size_t nMaxOut, std::string& sOut);
