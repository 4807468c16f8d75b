// CCrypto's PDF standard security handler: /O, /U and the file key, and the AESV2 encryption of
// streams and strings.
#include "core/foundation/Crypto.h"

#include "core/foundation/CryptoAlgorithms.h"
#include "core/foundation/Encoding.h"
#include "core/foundation/PdfSecurityKeys.h"
#include "core/foundation/Serializer.h"

#include <cryptopp/cryptlib.h>

#include <cstring>

namespace {

// Each encrypted stream or string starts with a fresh random IV of this size. The IV is written in
// clear before the ciphertext.
constexpr std::size_t kPdfStreamIvSize = 16;

// Writes the hex text of a 32-byte value into pOut and terminates it, so pOut needs room for the
// text plus the zero byte.
void WriteHexValue(const PdfSecurityKeys::Block32& value, char* pOut) {
  const std::string sHex = sBytesToHex(value);
  std::memcpy(pOut, sHex.data(), sHex.size());
  pOut[sHex.size()] = '\0';
}

}  // namespace

// Derives /O, /U and the file key from one password and the first document ID, keeps the key for
// later CryptPDFStream and CryptPDFText calls, and writes /O and /U into the output buffers as
// zero-terminated hex text. A null password counts as empty, so the padded password is then the
// padding alone.
bool CCrypto::GenPDFEncrypBlock(const char* sPassword, const char* sDocumentIdHex, char* pUserOut,
                                char* pOwnerOut) {
  if (sDocumentIdHex == nullptr || pUserOut == nullptr || pOwnerOut == nullptr)
    return SetLastError(eNullPointer, "GenPDFEncrypBlock NULL Pointer");
  PdfSecurityKeys::Block16 documentId{};
  if (!ConvertHexToByte(sDocumentIdHex, documentId.data(), documentId.size()))
    return SetLastError(eInvalidData, "GenPDFEncrypBlock document ID is not 32 upper-case hex digits");
  try {
    const PdfSecurityKeys::Block32 padded = PdfSecurityKeys::PadPassword(sPassword ? sPassword : "");
    // The owner value must come first because the file key hashes it, and /U is built from the
    // file key.
    const PdfSecurityKeys::Block32 owner = PdfSecurityKeys::OwnerValue(padded);
    const PdfSecurityKeys::Block16 fileKey = PdfSecurityKeys::FileKey(padded, owner, documentId);
    // From here the encrypt methods have a key to use; before this they fail with eInvalidState.
    m_PDFFileKey.Assign(fileKey);
    m_nPDFKeyBits = 128;
    WriteHexValue(owner, pOwnerOut);
    WriteHexValue(PdfSecurityKeys::UserValue(fileKey, documentId), pUserOut);
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "GenPDFEncrypBlock Exception:%s", e.what());
  }
  return true;
}

// Encrypts one stream's data under the key of object nObject and writes the Length entry, the
// stream keyword, the IV and the ciphertext. A null pData is accepted only with nLen 0. With
// bOpenDictionary the whole dictionary <</Length n>> is written; otherwise the caller already has
// a dictionary open, and only /Length n and its closing >> follow.
bool CCrypto::CryptPDFStream(std::int32_t nObject, const void* pData, std::int32_t nLen,
                             CSerializer* pSerializer, bool bOpenDictionary) {
  if (pSerializer == nullptr || nLen < 0 || (pData == nullptr && nLen > 0))
    return SetLastError(eNullPointer, "CryptPDFStream pData:%p nLen:%d", pData, nLen);
  if (!m_PDFFileKey.IsPresent())
    return SetLastError(eInvalidState, "CryptPDFStream GenPDFEncrypBlock was not called");
  std::uint8_t iv[kPdfStreamIvSize];
  if (!RandomBytes(iv, "CryptPDFStream")) return false;
  std::vector<std::uint8_t> cipher;
  try {
    const PdfSecurityKeys::Block16 objectKey = PdfSecurityKeys::ObjectKey(m_PDFFileKey.Bytes(), nObject);
    cipher = CryptoAlgorithms::AesCbcEncrypt(
        objectKey, iv, std::span(static_cast<const std::uint8_t*>(pData), static_cast<std::size_t>(nLen)));
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "CryptPDFStream Exception:%s", e.what());
  }
  // The Length counts the IV too: a 32-byte ciphertext gives /Length 48.
  const int nStreamLen = static_cast<int>(cipher.size() + kPdfStreamIvSize);
  // The && chain stops at the first failed write, and bytes already written stay in the
  // serializer.
  const bool bWritten =
      (bOpenDictionary ? pSerializer->WriteFormatedString("<</Length %d>>\r\nstream\r\n", nStreamLen)
                       : pSerializer->WriteFormatedString("/Length %d\n>>\r\nstream\r\n", nStreamLen)) &&
      pSerializer->Write(iv, kPdfStreamIvSize) &&
      pSerializer->Write(cipher.data(), static_cast<std::uint32_t>(cipher.size()));
  if (!bWritten) return SetLastError(*pSerializer);
  return true;
}

// Encrypts the zero-terminated text under the key of object nObject and writes it as one hex
// string: <, the IV, the ciphertext, then >. Empty text still goes through the cipher.
bool CCrypto::CryptPDFText(std::int32_t nObject, const char* sText, CSerializer* pSerializer) {
  if (pSerializer == nullptr || sText == nullptr)
    return SetLastError(eNullPointer, "CryptPDFText NULL Pointer");
  if (!m_PDFFileKey.IsPresent())
    return SetLastError(eInvalidState, "CryptPDFText GenPDFEncrypBlock was not called");
  std::uint8_t iv[kPdfStreamIvSize];
  if (!RandomBytes(iv, "CryptPDFText")) return false;
  std::vector<std::uint8_t> cipher;
  try {
    const PdfSecurityKeys::Block16 objectKey = PdfSecurityKeys::ObjectKey(m_PDFFileKey.Bytes(), nObject);
    cipher = CryptoAlgorithms::AesCbcEncrypt(
        objectKey, iv, std::span(reinterpret_cast<const std::uint8_t*>(sText), std::strlen(sText)));
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "CryptPDFStream Exception:%s", e.what());
  }
  const bool bWritten = pSerializer->WriteString("<") &&
                        pSerializer->WriteString(GetByteToHex(iv, kPdfStreamIvSize).c_str()) &&
                        pSerializer->WriteString(
                            GetByteToHex(cipher.data(), static_cast<std::uint32_t>(cipher.size())).c_str()) &&
                        pSerializer->WriteString(">");
  if (!bWritten) return SetLastError(*pSerializer);
  return true;
}
