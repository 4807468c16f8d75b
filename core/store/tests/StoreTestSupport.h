// Helpers for the store tests: write through a CSerializer into bytes, read bytes back, take a
// text the database allocated for the host, build page-text records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/IntArray.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/OCRTextePageBuilder.h"

namespace store_test {

using Bytes = std::vector<uint8_t>;

// The bytes of a text of hex digit pairs ("0A1B").
inline Bytes FromHex(const std::string& sHex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < sHex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(sHex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// What writer wrote through a plain serializer.
inline Bytes Written(const std::function<bool(CSerializer&)>& writer, bool* pbOk = nullptr) {
    CMemEnv env;
    CSerializer out("/out.bin", false, &env);
    bool bOk = out.OpenWrite(0) && writer(out);
    bOk = out.Close(false) && bOk;
    if (pbOk) *pbOk = bOk;
    Bytes bytes;
    (void)env.ReadFileToBytes("/out.bin", &bytes);
    return bytes;
}

// Runs reader on a serializer over the bytes; *pnLeft receives the bytes it left unread.
inline bool ReadBack(const Bytes& bytes, const std::function<bool(CSerializer&)>& reader,
                     std::string* psError = nullptr, uint64_t* pnLeft = nullptr) {
    CSerializer in;
    if (!in.OpenRead(bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
    const bool bOk = reader(in);
    if (psError) *psError = in.sLastError();
    if (pnLeft) *pnLeft = in.nBytesLeft();
    return bOk;
}

// The keys an integer array holds, in order.
inline std::vector<uint32_t> Keys(const CIntArray& keys) {
    return std::vector<uint32_t>(keys.GetData(), keys.GetData() + keys.GetCount());
}

// A text the database allocated for the host, freed.
inline std::string Taken(char* p) {
    std::string s = p ? p : "";
    ExternDataFree(p);
    return s;
}

inline void PutU32(Bytes& b, uint32_t n) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
}
inline void PutU16(Bytes& b, uint16_t n) {
    b.push_back(static_cast<uint8_t>(n));
    b.push_back(static_cast<uint8_t>(n >> 8));
}
inline void PutText(Bytes& b, const std::string& s, bool bNul = false) {
    b.insert(b.end(), s.begin(), s.end());
    if (bNul) b.push_back(0);
}

// A page-text record holding the words (all at the same box).
inline Bytes PageTextRecord(const std::vector<std::string>& aWords) {
    COCRTextePageBuilder page;
    page.Open();
    for (const std::string& sWord : aWords)
        EXPECT_TRUE(page.AddText(sWord.c_str(), static_cast<int>(sWord.size()), 0, 0, 10, 10));
    return Written([&](CSerializer& out) { return page.Write(out, false); });
}

}  // namespace store_test
