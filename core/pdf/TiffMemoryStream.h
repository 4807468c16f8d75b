// libtiff over bytes in memory, so that G4 page data never passes through a file. Used by the PDF
// writer's G4 probe and by the image engine's G4 encoder and decoder; any thread may use its own
// stream. The stream must outlive the TIFF handle it opens (declare the handle after the stream).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <tiffio.h>

struct STiffCloser {
  void operator()(TIFF* p) const { TIFFClose(p); }
};
using TiffHandle = std::unique_ptr<TIFF, STiffCloser>;

class CTiffMemoryStream {
 public:
  // Reads the caller's bytes, which stay alive and unchanged while the handle is open.
  explicit CTiffMemoryStream(std::span<const uint8_t> data) : m_data(data) {}
  // Writes into (and reads back from) the caller's buffer, which grows as libtiff writes.
  explicit CTiffMemoryStream(std::vector<uint8_t>& out) : m_pOut(&out) {}
  CTiffMemoryStream(const CTiffMemoryStream&) = delete;
  CTiffMemoryStream& operator=(const CTiffMemoryStream&) = delete;

  // TIFFClientOpen with libtiff's messages silenced (they would go to stderr; callers report the
  // failure themselves). szMode as for TIFFOpen ("rm", "wl"); null when libtiff refuses.
  TiffHandle Open(const char* szName, const char* szMode);

 private:
  static tmsize_t Read(thandle_t h, void* pOut, tmsize_t n);
  static tmsize_t Write(thandle_t h, void* pIn, tmsize_t n);
  static toff_t Seek(thandle_t h, toff_t nOffset, int nWhence);
  static toff_t Size(thandle_t h);
  std::span<const uint8_t> Bytes() const { return m_pOut ? std::span<const uint8_t>(*m_pOut) : m_data; }

  std::span<const uint8_t> m_data;
  std::vector<uint8_t>* m_pOut = nullptr;
  uint64_t m_nPos = 0;
};
