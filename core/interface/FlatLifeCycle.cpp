// Flat functions: start-up, errors, temporary files and memory helpers.
#include <cstdlib>
#include <cstring>

#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/velunora.h"

using interface_guard::Call;
using interface_guard::CallVoid;

namespace {
// The fixed version text that imageLibVersion hands out; each call duplicates it, so the host
// never gets a pointer into this constant.
constexpr const char* kImageLibVersion = "4.13.0";
}  // namespace

extern "C" {

// This entry does not go through Call. It catches every exception itself, records it under its own
// name and gives the host false.
bool libInitSDK(const char* szBasePath, int nAppVersion) {
  // Init takes the start-up lock itself, exclusively; it cannot run inside a shared call.
  try {
    // The host's signed version is reinterpreted as unsigned, so -1 reaches Init as 4294967295.
    return VelunoraSDK().Init(szBasePath, static_cast<uint32_t>(nAppVersion));
  } catch (const std::exception& e) {
    interface_guard::RecordCaught("libInitSDK", e.what());
  } catch (...) {
    interface_guard::RecordCaught("libInitSDK", "unknown exception");
  }
  return false;
}

int libVersion(void) { return CVelunoraSDK::kVersion; }

const char* libGetLastError(int* pnCode) {
  // The second argument of Call is the fallback result. Here it is an empty text rather than null,
  // so a host that prints the result unchecked still gets a valid string.
  return Call("libGetLastError", static_cast<const char*>(""), [&] {
    // There is one buffer per thread, one byte longer than kMaxErrorText for the terminator. Text
    // handed to one thread is never overwritten by a call on another thread.
    thread_local char szText[kMaxErrorText + 1];
    return interface_guard::HandOutLastError(VelunoraSDK(), szText, pnCode);
  });
}

int libGetLastErrorCode(void) {
  return Call("libGetLastErrorCode", 0, [] { return static_cast<int>(VelunoraSDK().nLastError()); });
}

bool libSetLastError(int nCode, const char* szText) {
  // A null text is stored as an empty message, and the host's code is still set.
  return Call("libSetLastError", false, [&] {
    // The host's text is an argument, never the format.
    return VelunoraSDK().SetLastError(static_cast<uint32_t>(nCode), "%s", szText ? szText : "");
  });
}

bool libDeleteTempFiles(bool bResetTrace) {
  return Call("libDeleteTempFiles", false, [&] { return VelunoraSDK().DeleteTempFiles(bResetTrace); });
}

bool libEmptyTempDir(void) {
  // This does the same work as imageEmptyTempDir below; only the trace name differs.
  return Call("libEmptyTempDir", false, [] { return ImageManager().EmptyTempDir(); });
}

bool imageEmptyTempDir(void) {
  return Call("imageEmptyTempDir", false, [] { return ImageManager().EmptyTempDir(); });
}

// The image-library version hosts were built against; a fixed text, whatever OpenCV runs.
char* imageLibVersion(void) {
  // strdup allocates with malloc, so the host releases the copy with free.
  return Call("imageLibVersion", static_cast<char*>(nullptr), [] { return strdup(kImageLibVersion); });
}

// This strips row padding while copying. With nRowLength 100, nPadding 4 and nSize 1040, each
// source row spans 104 bytes, so 10 rows of 100 bytes land back to back in pDest. A padding of 0
// copies nSize bytes as they are.
bool ImageCopyMemory(uint8_t* pDest, const uint8_t* pSrc, int nSize, int nRowLength, int nPadding) {
  return Call("ImageCopyMemory", false, [&] {
    if (pDest == nullptr) {
      Tracer().Write(3, "ImageCopyMemory pDest = NULL");
      return false;
    }
    if (pSrc == nullptr) {
      Tracer().Write(3, "ImageCopyMemory pSrc = NULL");
      return false;
    }
    // A zero or negative size copies nothing and counts as success. This is checked before the row
    // values, so even invalid rows pass.
    if (nSize <= 0) return true;
    if (nPadding == 0) {
      std::memcpy(pDest, pSrc, static_cast<size_t>(nSize));
      return true;
    }
    // The row values are only checked for padded copies; an unpadded copy never reads nRowLength.
    if (nRowLength <= 0 || nPadding < 0) {
      Tracer().Write(3, "ImageCopyMemory RowLength:%d Padding:%d invalid", nRowLength, nPadding);
      return false;
    }
    const int nSourceRow = nRowLength + nPadding;
    // Integer division drops a partial last row. With nSize 1050 and a 104-byte source row, nRows
    // is still 10 and the trailing 10 bytes are not copied.
    const int nRows = nSize / nSourceRow;
    for (int nRow = 0; nRow < nRows; ++nRow)
      std::memcpy(pDest + static_cast<size_t>(nRow) * nRowLength, pSrc + static_cast<size_t>(nRow) * nSourceRow,
                  static_cast<size_t>(nRowLength));
    // The trace at level 41 shows both totals, for example 1040 source bytes read and 1000
    // destination bytes written.
    Tracer().Write(41, "ImageCopyMemory pSrc:%p, pDest = %p, Size:%d, SizeSource:%d, SizeDest:%d",
                   static_cast<const void*>(pSrc), static_cast<void*>(pDest), nSize, nRows * nSourceRow,
                   nRows * nRowLength);
    return true;
  });
}

bool imageTestMemoryManagement(const uint8_t* pA, const uint8_t* pB, int nLength) {
  return Call("imageTestMemoryManagement", false, [&] {
    // A negative length gives false. A zero length gives true even when both pointers are null,
    // because nothing is compared.
    if (nLength <= 0) return nLength == 0;
    return pA != nullptr && pB != nullptr && std::memcmp(pA, pB, static_cast<size_t>(nLength)) == 0;
  });
}

// A diagnostic entry that only leaves a trace line: the core never crashes on purpose.
void libKnallBumm(int nValue) {
  CallVoid("libKnallBumm", [&] { Tracer().Write(3, "libKnallBumm %d", nValue); });
}

}  // extern "C"
