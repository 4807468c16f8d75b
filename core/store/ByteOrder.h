// Little-endian loads and stores for the store's fixed records (rows, history entries, queue
// entries), which are read in place from byte buffers.
#pragma once

#include <cstdint>

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint64_t LoadLE64(const uint8_t* p) { return LoadLE32(p) | uint64_t{LoadLE32(p + 4)} << 32; }
inline void StoreLE16(uint16_t n, uint8_t* p) {
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
}
inline void StoreLE32(uint32_t n, uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(n >> (8 * i));
}
inline void StoreLE64(uint64_t n, uint8_t* p) {
    StoreLE32(static_cast<uint32_t>(n), p);
    StoreLE32(static_cast<uint32_t>(n >> 32), p + 4);
}
