/*
 * Turns bytes into Base64 (line or URL form) or upper-case hex, and back again. Crypto++ filters
 * do the Base64 work and write into a std::string sink.
 */
#include "core/foundation/Encoding.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

namespace {

std::string sEncode(CryptoPP::BufferedTransformation* pEncoder, std::span<const std::uint8_t> bytes) {
  std::string sOut;
  // Attach hands the new sink to the encoder, which owns it from then on. MessageEnd then flushes
  // the last group, its padding and any final line break into sOut.
  pEncoder->Attach(new CryptoPP::StringSink(sOut));
  pEncoder->Put(bytes.data(), bytes.size());
  pEncoder->MessageEnd();
  return sOut;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Lower-case a to f return -1, so ConvertHexToByte rejects them.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string sBase64Line(std::span<const std::uint8_t> bytes) {
  // No output is attached yet, line breaks are on, and each line holds 72 characters.
  CryptoPP::Base64Encoder encoder(nullptr, true, 72);
  return sEncode(&encoder, bytes);
}

std::string sBase64Url(std::span<const std::uint8_t> bytes) {
  CryptoPP::Base64URLEncoder encoder;
  encoder.IsolatedInitialize(
      CryptoPP::MakeParameters(CryptoPP::Name::Pad(), true)(CryptoPP::Name::InsertLineBreaks(), false));
  return sEncode(&encoder, bytes);
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
  std::string sOut;
  CryptoPP::Base64Decoder decoder(new CryptoPP::StringSink(sOut));
  decoder.Put(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
  decoder.MessageEnd();
  return std::vector<std::uint8_t>(sOut.begin(), sOut.end());
}

std::string sBytesToHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string sOut;
  sOut.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    sOut.push_back(kDigits[b >> 4]);
    sOut.push_back(kDigits[b & 0x0F]);
  }
  return sOut;
}

bool ConvertHexToByte(const char* pText, std::uint8_t* pOut, std::uint32_t nCount) {
  for (std::uint32_t i = 0; i < nCount; ++i) {
    // When the high digit fails, the low character is never read.
    const int nHigh = HexDigitValue(pText[2 * i]);
    if (nHigh < 0) return false;
    const int nLow = HexDigitValue(pText[2 * i + 1]);
    if (nLow < 0) return false;
    // "1F" gives 1 << 4 | 15 = 31.
    pOut[i] = static_cast<std::uint8_t>(nHigh << 4 | nLow);
  }
  return true;
}
