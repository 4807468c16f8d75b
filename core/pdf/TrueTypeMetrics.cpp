/*
 * Reads PDF font metrics from the raw bytes of a TrueType font. CReader finds tables through the
 * table directory and reads big-endian fields. Any read outside the data gives 0, so a malformed
 * font yields zeros or a refusal rather than an access out of range. ReadTrueTypeMetrics takes the
 * units per em from head, then the box, ascent, descent and cap height. It then walks the format 4
 * cmap segments to fill a 65536-entry advance table, scaled to 1/1000 of the font size. nWidth
 * falls back to glyph 0's advance for anything unmapped.
 */
#include "core/pdf/TrueTypeMetrics.h"

#include <cstring>

namespace {

class CReader
{
public:
    explicit CReader(std::span<const unsigned char> data)
        : m_data(data)
    {
    }
    // Written as a subtraction, so nOffset + nCount cannot overflow.
    bool Has(size_t nOffset, size_t nCount) const { return nOffset <= m_data.size() && nCount <= m_data.size() - nOffset; }
    // Big-endian: bytes 0x01 0x2C give 300.
    unsigned U16(size_t n) const { return Has(n, 2) ? (m_data[n] << 8 | m_data[n + 1]) : 0; }
    int S16(size_t n) const { return static_cast<int16_t>(U16(n)); }
    uint32_t U32(size_t n) const { return static_cast<uint32_t>(U16(n)) << 16 | U16(n + 2); }

    // Offset of a table, 0 when absent or outside the data.
    size_t Table(const char* pTag) const
    {
        const unsigned nTables = U16(4);
        for (unsigned i = 0; i < nTables; ++i)
        {
            // The directory is a 12-byte header followed by 16-byte records: tag, checksum,
            // offset, length.
            const size_t nRecord = 12 + 16 * static_cast<size_t>(i);
            if (!Has(nRecord, 16))
                return 0;
            if (std::memcmp(&m_data[nRecord], pTag, 4) == 0)
            {
                const uint32_t nOffset = U32(nRecord + 8);
                // The offset is returned only when the whole table length lies inside the data.
                return Has(nOffset, U32(nRecord + 12)) ? nOffset : 0;
            }
        }
        return 0;
    }

private:
    std::span<const unsigned char> m_data;
};

} // namespace

int STrueTypeMetrics::nWidth(char32_t c) const
{
    // Code points above 0xFFFF, and mapped glyphs with advance 0, give the missing width.
    return c < advances.size() && advances[c] != 0 ? advances[c] : nMissingWidth;
}

bool ReadTrueTypeMetrics(std::span<const unsigned char> font, STrueTypeMetrics& m)
{
    const CReader r(font);
    const size_t nHead = r.Table("head");
    const size_t nHhea = r.Table("hhea");
    const size_t nHmtx = r.Table("hmtx");
    const size_t nCmap = r.Table("cmap");
    const size_t nOS2 = r.Table("OS/2");
    if (nHead == 0 || nHhea == 0 || nHmtx == 0 || nCmap == 0)
        return false;
    // unitsPerEm sits at offset 18 of head; 0 would divide by zero in scale.
    const int nUnits = static_cast<int>(r.U16(nHead + 18));
    if (nUnits == 0)
        return false;
    // Rounded to the nearest unit, as published metrics are (Arial's blank: 569 / 2048 em = 278).
    auto scale = [nUnits](int v) { return (v * 1000 + (v < 0 ? -nUnits : nUnits) / 2) / nUnits; };
    for (int i = 0; i < 4; ++i)
        m.nBBox[i] = scale(r.S16(nHead + 36 + 2 * static_cast<size_t>(i)));
    m.nAscent = scale(r.S16(nHhea + 4));
    m.nDescent = scale(r.S16(nHhea + 6));
    // sCapHeight (offset 88) exists only from OS/2 version 2 on; older tables or no OS/2 table
    // fall back to the ascent.
    m.nCapHeight = nOS2 != 0 && r.U16(nOS2) >= 2 ? scale(r.S16(nOS2 + 88)) : m.nAscent;
    // numberOfHMetrics; each hmtx entry is 4 bytes (advance, side bearing), and all of them must
    // lie in the data.
    const unsigned nMetrics = r.U16(nHhea + 34);
    if (nMetrics == 0 || !r.Has(nHmtx, 4 * static_cast<size_t>(nMetrics)))
        return false;
    auto advance = [&](unsigned nGlyph) {
        // Glyphs at or beyond numberOfHMetrics share the advance of the last entry.
        return scale(static_cast<int>(r.U16(nHmtx + 4 * static_cast<size_t>(nGlyph < nMetrics ? nGlyph : nMetrics - 1))));
    };
    m.nMissingWidth = advance(0);

    // The Windows Unicode subtable (platform 3, encoding 1) in format 4.
    size_t nSub = 0;
    // Encoding records are 8 bytes each (platform, encoding, offset) after a 4-byte header; the
    // last 3/1 record wins.
    for (unsigned i = 0; i < r.U16(nCmap + 2); ++i)
    {
        const size_t nRecord = nCmap + 4 + 8 * static_cast<size_t>(i);
        if (r.U16(nRecord) == 3 && r.U16(nRecord + 2) == 1)
            nSub = nCmap + r.U32(nRecord + 4);
    }
    // The format 4 header is 14 bytes; segCountX2 at offset 6 is halved to the segment count.
    if (nSub == 0 || r.U16(nSub) != 4 || !r.Has(nSub, 14))
        return false;
    const unsigned nSegments = r.U16(nSub + 6) / 2;
    const size_t nEnds = nSub + 14;
    // The extra 2 bytes skip the reserved pad word between the end codes and the start codes.
    const size_t nStarts = nEnds + 2 * static_cast<size_t>(nSegments) + 2;
    const size_t nDeltas = nStarts + 2 * static_cast<size_t>(nSegments);
    const size_t nRanges = nDeltas + 2 * static_cast<size_t>(nSegments);
    if (!r.Has(nRanges, 2 * static_cast<size_t>(nSegments)))
        return false;
    m.advances.assign(0x10000, 0);
    for (unsigned s = 0; s < nSegments; ++s)
    {
        const unsigned nEnd = r.U16(nEnds + 2 * s);
        const unsigned nStart = r.U16(nStarts + 2 * s);
        const unsigned nDelta = r.U16(nDeltas + 2 * s);
        const size_t nRangeAt = nRanges + 2 * static_cast<size_t>(s);
        const unsigned nRange = r.U16(nRangeAt);
        // c < 0xFFFF stops before the 0xFFFF end marker and keeps the unsigned loop from wrapping
        // when nEnd is 0xFFFF.
        for (unsigned c = nStart; c <= nEnd && c < 0xFFFF; ++c)
        {
            unsigned nGlyph;
            // With no range offset the glyph is c + delta mod 65536: c = 0x41 with delta 0xFFE3
            // gives glyph 0x24.
            if (nRange == 0)
                nGlyph = (c + nDelta) & 0xFFFF;
            else
            {
                // idRangeOffset counts from its own position in the array, hence nRangeAt + nRange
                // + 2 * (c - nStart).
                const size_t nAt = nRangeAt + nRange + 2 * static_cast<size_t>(c - nStart);
                nGlyph = r.Has(nAt, 2) && r.U16(nAt) != 0 ? (r.U16(nAt) + nDelta) & 0xFFFF : 0;
            }
            // Glyph 0 leaves the entry 0, so nWidth answers with the missing width.
            if (nGlyph != 0)
                m.advances[c] = static_cast<uint16_t>(advance(nGlyph));
        }
    }
    return true;
}
