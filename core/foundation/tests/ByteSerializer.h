// A minimal serializer over a byte vector for the byte-form tests of CString and CIntArray.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/foundation/ErrorHandler.h"

// Appends each Write at the vector's end and serves Read from a cursor that starts at zero and
// only moves forward, so bytes come back in the order they were written.
class CByteSerializer : public CErrorHandler {
 public:
  CByteSerializer() = default;
  explicit CByteSerializer(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  bool Write(const void* pData, uint32_t n) {
    const auto* p = static_cast<const uint8_t*>(pData);
    m_bytes.insert(m_bytes.end(), p, p + n);
    return true;
  }
  bool Read(void* pData, uint64_t n) {
    // Comparing against the remaining count instead of m_nPos + n avoids wrap-around. m_nPos never
    // exceeds the size, so the subtraction stays non-negative. A short read returns the result of
    // SetLastError and leaves the cursor unchanged.
    if (n > m_bytes.size() - m_nPos)
      return SetLastError(eFailed, "Read %llu > %zu left", static_cast<unsigned long long>(n),
                          m_bytes.size() - m_nPos);
    std::memcpy(pData, m_bytes.data() + m_nPos, n);
    m_nPos += n;
    return true;
  }
  uint64_t nBytesLeft() const { return m_bytes.size() - m_nPos; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  // Read position. Write never moves it.
  size_t m_nPos = 0;
};
