/*
 * Puts libtiff's client I/O on a byte span or on a growing vector. Open registers the static Read,
 * Write, Seek and Size callbacks with this object as the client handle. Each callback casts the
 * handle back and works on the shared position m_nPos. Reads and sizes go through Bytes(), which
 * is the output vector whenever one was given, so bytes just written can be read back. Open resets
 * the position to 0 before libtiff starts reading or writing.
 */
#include "core/pdf/TiffMemoryStream.h"

#include <cstdarg>
#include <cstring>

namespace {

// Closing frees nothing because the bytes belong to the caller; mapping returns 0, so libtiff
// reads through Read instead of a memory map.
int CloseProc(thandle_t) { return 0; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}
// Returning nonzero tells libtiff the message was handled, so it is not passed on to the default
// handler.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct SOptionsFree {
  void operator()(TIFFOpenOptions* p) const { TIFFOpenOptionsFree(p); }
};

}  // namespace

TiffHandle CTiffMemoryStream::Open(const char* szName, const char* szMode) {
  // The options object is freed when Open returns, on the early return as well as after
  // TIFFClientOpenExt.
  std::unique_ptr<TIFFOpenOptions, SOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  m_nPos = 0;
  return TiffHandle(TIFFClientOpenExt(szName, szMode, this, Read, Write, Seek, CloseProc, Size, MapProc, UnmapProc,
                                      options.get()));
}

tmsize_t CTiffMemoryStream::Read(thandle_t h, void* pOut, tmsize_t n) {
  auto* stream = static_cast<CTiffMemoryStream*>(h);
  const std::span<const uint8_t> bytes = stream->Bytes();
  if (n < 0) return -1;
  // A position at or past the end (after a seek beyond the data) leaves 0 bytes, so such a read
  // returns 0.
  const uint64_t nLeft = stream->m_nPos < bytes.size() ? bytes.size() - stream->m_nPos : 0;
  const uint64_t nCopy = static_cast<uint64_t>(n) < nLeft ? static_cast<uint64_t>(n) : nLeft;
  if (nCopy) std::memcpy(pOut, bytes.data() + stream->m_nPos, nCopy);
  stream->m_nPos += nCopy;
  return static_cast<tmsize_t>(nCopy);
}

tmsize_t CTiffMemoryStream::Write(thandle_t h, void* pIn, tmsize_t n) {
  auto* stream = static_cast<CTiffMemoryStream*>(h);
  if (stream->m_pOut == nullptr || n < 0) return -1;
  const uint64_t nEnd = stream->m_nPos + static_cast<uint64_t>(n);
  // The vector grows to cover the written range, and any gap left by a seek past the end is
  // zero-filled. Example: position 10 in a 4-byte vector, write 2 bytes: the size becomes 12 and
  // bytes 4 to 9 are 0.
  if (nEnd > stream->m_pOut->size()) stream->m_pOut->resize(nEnd);
  if (n) std::memcpy(stream->m_pOut->data() + stream->m_nPos, pIn, static_cast<size_t>(n));
  stream->m_nPos = nEnd;
  return n;
}

toff_t CTiffMemoryStream::Seek(thandle_t h, toff_t nOffset, int nWhence) {
  auto* stream = static_cast<CTiffMemoryStream*>(h);
  // SEEK_CUR counts from the current position, SEEK_END from the current byte count, anything else
  // from 0.
  const uint64_t nBase = nWhence == SEEK_CUR ? stream->m_nPos : nWhence == SEEK_END ? stream->Bytes().size() : 0;
  stream->m_nPos = nBase + nOffset;
  return stream->m_nPos;
}

// In write mode this is the number of bytes written so far, because Bytes() returns the output
// vector.
toff_t CTiffMemoryStream::Size(thandle_t h) { return static_cast<CTiffMemoryStream*>(h)->Bytes().size(); }
