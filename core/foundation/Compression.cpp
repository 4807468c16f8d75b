// CCrypto's buffer compression: gzip and zlib at the fastest deflate level, into m_sCompressed.
#include "core/foundation/Crypto.h"

#include "core/foundation/PerfTracer.h"
#include "core/foundation/Tracer.h"

#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/zlib.h>
#include <zlib.h>

namespace {

constexpr unsigned kDeflateLevel = 1;
constexpr unsigned kLog2WindowSize = 15;
constexpr bool kDetectUncompressible = true;
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper

}  // namespace

bool CCrypto::GZip(const std::uint8_t* pBytes, std::uint32_t nCount) {
  // Cleared first so a result never appends to an earlier one; every failure also leaves it empty.
  m_sCompressed.clear();
  PerfTrace().Restart("GZip Compress");
  try {
    // With pumpAll true, the constructor runs all input through the chain; the source owns and
    // deletes the Gzip and StringSink objects created with new.
    CryptoPP::StringSource source(pBytes, nCount, true,
                                  new CryptoPP::Gzip(new CryptoPP::StringSink(m_sCompressed), kDeflateLevel,
                                                     kLog2WindowSize, kDetectUncompressible));
  } catch (const CryptoPP::Exception& e) {
    m_sCompressed.clear();
    return SetLastError(eException, "GZip nLen:%d Exception:%s", nCount, e.what());
  }
  PerfTrace().Write("StringSink");
  Tracer().Write(41, "GZip Compress nLen:%d to %d", nCount, static_cast<int>(m_sCompressed.size()));
  return true;
}

bool CCrypto::GUnZip(const std::uint8_t* pBytes, std::uint32_t nCount) {
  m_sCompressed.clear();
  PerfTrace().Restart("GUnZip Decompress");
  // zlib reads the gzip members one after another; the cryptography library's gunzip cannot
  // continue after the first member.
  z_stream stream{};
  // An init failure is reported as out of memory.
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    return SetLastError(eOutOfMemory, "GUnZip inflateInit2 failed");
  stream.next_in = const_cast<Bytef*>(pBytes);
  stream.avail_in = nCount;
  std::uint8_t block[32768];
  int nResult = Z_OK;
  // The loop goes on while input remains or the last call returned Z_OK. With two concatenated
  // members, the first ends in Z_STREAM_END while input is left, inflateReset starts the second,
  // and the output keeps growing.
  while (stream.avail_in > 0 || nResult == Z_OK) {
    stream.next_out = block;
    stream.avail_out = sizeof block;
    nResult = inflate(&stream, Z_NO_FLUSH);
    // Appends only the bytes inflate wrote into the block on this pass.
    m_sCompressed.append(reinterpret_cast<const char*>(block), sizeof block - stream.avail_out);
    if (nResult == Z_STREAM_END) {
      // A member ending exactly at the end of the input is the normal finish.
      if (stream.avail_in == 0) break;
      nResult = inflateReset(&stream);
    }
    // Input that runs out inside a member gives Z_BUF_ERROR on the next call and lands here, often
    // without a message, hence "truncated". Empty input also fails this way: the loop enters with
    // Z_OK and the first inflate finds nothing.
    if (nResult != Z_OK) {
      const char* sReason = stream.msg ? stream.msg : "truncated";
      inflateEnd(&stream);
      m_sCompressed.clear();
      return SetLastError(eInvalidData, "GUnZip nLen:%d damaged input: %s", nCount, sReason);
    }
  }
  inflateEnd(&stream);
  PerfTrace().Write("StringSink");
  Tracer().Write(41, "Gunzip Decompress nLen:%d to %d", nCount, static_cast<int>(m_sCompressed.size()));
  return true;
}

bool CCrypto::Compress(const std::uint8_t* pBytes, std::uint32_t nCount) {
  m_sCompressed.clear();
  PerfTrace().Restart("ZlibCompressor Compress");
  try {
    CryptoPP::StringSource source(
        pBytes, nCount, true,
        new CryptoPP::ZlibCompressor(new CryptoPP::StringSink(m_sCompressed), kDeflateLevel, kLog2WindowSize,
                                     kDetectUncompressible));
  } catch (const CryptoPP::Exception& e) {
    m_sCompressed.clear();
    return SetLastError(eException, "Compress nLen:%d Exception:%s", nCount, e.what());
  }
  PerfTrace().Write("StringSink");
  Tracer().Write(41, "ZlibCompressor Compress nLen:%d to %d", nCount, static_cast<int>(m_sCompressed.size()));
  return true;
}

bool CCrypto::Decompress(const std::uint8_t* pBytes, std::uint32_t nCount) {
  m_sCompressed.clear();
  PerfTrace().Restart("Decompress");
  try {
    // The whole input is put and ended first; the output is then sized by MaxRetrievable and taken
    // in one Get.
    CryptoPP::ZlibDecompressor decompressor;
    PerfTrace().Write("Contructor");
    decompressor.Put(pBytes, nCount);
    PerfTrace().Write("Put");
    decompressor.MessageEnd();
    PerfTrace().Write("MessageEnd");
    const CryptoPP::lword nAvailable = decompressor.MaxRetrievable();
    PerfTrace().Write("MaxRetrievable");
    m_sCompressed.resize(static_cast<std::size_t>(nAvailable));
    PerfTrace().Write("AllocBuffer");
    const std::size_t nTaken =
        decompressor.Get(reinterpret_cast<CryptoPP::byte*>(m_sCompressed.data()), m_sCompressed.size());
    PerfTrace().Write("Get");
    // Fewer bytes taken than announced is treated as damaged input.
    if (nTaken != nAvailable) {
      m_sCompressed.clear();
      return SetLastError(eInvalidData, "Decompress took %d of %d bytes", static_cast<int>(nTaken),
                          static_cast<int>(nAvailable));
    }
  } catch (const CryptoPP::Exception& e) {
    m_sCompressed.clear();
    // Unlike the compressors, which record eException, a thrown exception here counts as damaged
    // input.
    return SetLastError(eInvalidData, "Decompress nLen:%d damaged input: %s", nCount, e.what());
  }
  return true;
}
