/*
 * Tests CCrypto's PDF encryption: the O and U values of the encryption block, AES-encrypted
 * streams and strings, and a whole document opened by external PDF tools. SetUp derives the
 * expected file key independently through PdfSecurityKeys, and Decrypt uses it with Crypto++ to
 * reverse what CCrypto wrote. Stream and Text write through CSerializer into in-memory files and
 * return their bytes. The last test writes a real file and is skipped when the tools are missing.
 */
#include "core/foundation/Crypto.h"

#include "core/foundation/Encoding.h"
#include "core/foundation/PdfSecurityKeys.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/tests/CryptoTestSupport.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace crypto_test;

namespace {

constexpr char kDocumentId[] = "0123456789ABCDEF0123456789ABCDEF";
constexpr char kDocumentPassword[] = "Geheim#42";

// Room for 64 hex digits and the terminator, which GenPDFEncrypBlock fills.
struct SEncryptBlock {
  char u[65] = {};
  char o[65] = {};
};

bool IsUpperHex(const std::string& sText) {
  return sText.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Reverses CryptPDFStream/CryptPDFText: AES-128-CBC under the object key, IV first.
std::string Decrypt(const PdfSecurityKeys::Block16& fileKey, int nObject,
                    const std::vector<std::uint8_t>& ivAndCipher) {
  // The key depends on the object number, so the caller must pass the number used for encryption.
  const auto objectKey = PdfSecurityKeys::ObjectKey(fileKey, nObject);
  CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cbc(objectKey.data(), objectKey.size(), ivAndCipher.data());
  std::string sPlain;
  // The first 16 bytes are the IV; the filter strips the block padding from the rest.
  CryptoPP::StringSource(ivAndCipher.data() + 16, ivAndCipher.size() - 16, true,
                         new CryptoPP::StreamTransformationFilter(cbc, new CryptoPP::StringSink(sPlain)));
  return sPlain;
}

class PdfSecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(env.CreateDir("/pdf"), kEnvOk);
    // fileKey below must match the key CCrypto keeps from this call for the stream and string
    // checks to decrypt.
    ASSERT_TRUE(crypto.GenPDFEncrypBlock(kDocumentPassword, kDocumentId, block.u, block.o)) << crypto.sLastError();
    const auto padded = PdfSecurityKeys::PadPassword(kDocumentPassword);
    PdfSecurityKeys::Block16 id{};
    ASSERT_TRUE(ConvertHexToByte(kDocumentId, id.data(), 16));
    // The same padded password feeds both the file key and the owner value that it depends on.
    fileKey = PdfSecurityKeys::FileKey(padded, PdfSecurityKeys::OwnerValue(padded), id);
  }

  std::vector<std::uint8_t> Stream(int nObject, const std::string& sData, bool bOpenDictionary) {
    bool bOk = false;
    auto bytes = WriteFile(
        env, "/pdf/stream.bin",
        [&](CSerializer& out) {
          // bOpenDictionary chooses between writing a complete "<<...>>" dictionary and continuing
          // one the caller has already opened.
          return crypto.CryptPDFStream(nObject, sData.data(), static_cast<int>(sData.size()), &out,
                                       bOpenDictionary);
        },
        &bOk);
    EXPECT_TRUE(bOk) << crypto.sLastError();
    return bytes;
  }

  std::string Text(int nObject, const char* sText) {
    bool bOk = false;
    auto bytes = WriteFile(
        env, "/pdf/text.bin", [&](CSerializer& out) { return crypto.CryptPDFText(nObject, sText, &out); },
        &bOk);
    EXPECT_TRUE(bOk) << crypto.sLastError();
    return std::string(bytes.begin(), bytes.end());
  }

  CMemEnv env;
  CCrypto crypto{&env};
  SEncryptBlock block;
  PdfSecurityKeys::Block16 fileKey{};
};

TEST_F(PdfSecurityTest, EncryptionValuesAreStableUpperCaseHex) {
  EXPECT_EQ(std::string(block.u).size(), 64u);
  EXPECT_EQ(std::string(block.o).size(), 64u);
  EXPECT_TRUE(IsUpperHex(block.u));
  EXPECT_TRUE(IsUpperHex(block.o));

  // The same password and ID give the same values.
  SEncryptBlock again;
  ASSERT_TRUE(crypto.GenPDFEncrypBlock(kDocumentPassword, kDocumentId, again.u, again.o));
  EXPECT_STREQ(again.u, block.u);
  EXPECT_STREQ(again.o, block.o);

  const std::string s32(32, 'p');
  SEncryptBlock cut;
  SEncryptBlock longer;
  ASSERT_TRUE(crypto.GenPDFEncrypBlock(s32.c_str(), kDocumentId, cut.u, cut.o));
  ASSERT_TRUE(crypto.GenPDFEncrypBlock((s32 + "overflow").c_str(), kDocumentId, longer.u, longer.o));
  // Passwords are cut at 32 bytes, so a longer one gives the same values.
  EXPECT_STREQ(cut.u, longer.u);
  EXPECT_STREQ(cut.o, longer.o);

  SEncryptBlock refused;
  // Lower-case hex in the document ID is refused as invalid data.
  EXPECT_FALSE(crypto.GenPDFEncrypBlock(kDocumentPassword, "0123456789abcdef0123456789ABCDEF", refused.u, refused.o));
  EXPECT_EQ(crypto.nLastError(), eInvalidData);
}

TEST_F(PdfSecurityTest, StreamsCarryIvAndPaddedCiphertext) {
  struct Case {
    std::string sData;
    bool bOpenDictionary;
    std::string sHead;
  };
  // Length counts the 16-byte IV plus the padded ciphertext: empty gives 16+16 = 32; 16 bytes give
  // 16+32 = 48, since a full block gains a padding block; 28 bytes give 16+32 = 48.
  const Case cases[] = {
      {"", true, "<</Length 32>>\r\nstream\r\n"},
      {std::string(16, 'x'), false, "/Length 48\n>>\r\nstream\r\n"},
      {"BT /F1 12 Tf (Seite 1) Tj ET", true, "<</Length 48>>\r\nstream\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sHead);
    const auto bytes = Stream(7, c.sData, c.bOpenDictionary);
    ASSERT_GT(bytes.size(), c.sHead.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + c.sHead.size()), c.sHead);
    const std::vector<std::uint8_t> body(bytes.begin() + c.sHead.size(), bytes.end());
    EXPECT_EQ(Decrypt(fileKey, 7, body), c.sData);
  }

  // Without a generated encryption block there is no file key. The || runs CryptPDFText only if
  // the stream call returns false, and either way nothing is written.
  CCrypto withoutKey(&env);
  EXPECT_FALSE(WriteFile(env, "/pdf/nokey.bin", [&](CSerializer& out) {
                 return withoutKey.CryptPDFStream(7, "x", 1, &out, true) ||
                        withoutKey.CryptPDFText(7, "x", &out);
               }).size());
  EXPECT_EQ(withoutKey.nLastError(), eInvalidState);

  const auto first = Stream(7, "same data", true);
  const auto second = Stream(7, "same data", true);
  // Each stream gets a fresh IV, so equal data encrypts differently.
  EXPECT_NE(first, second);
}

TEST_F(PdfSecurityTest, StringsAreHexWithTheIvFirst) {
  const std::string sEmpty = Text(3, "");
  // '<', 32 hex digits of IV, 32 hex digits of one padding block, then '>'.
  ASSERT_EQ(sEmpty.size(), 1u + 32 + 32 + 1);
  EXPECT_EQ(sEmpty.front(), '<');
  EXPECT_EQ(sEmpty.back(), '>');
  EXPECT_TRUE(IsUpperHex(sEmpty.substr(1, 64)));

  const std::string sTitle = Text(3, "Rechnung M\xE4rz");
  // The hex between the angle brackets halves into bytes.
  std::vector<std::uint8_t> body((sTitle.size() - 2) / 2);
  ASSERT_TRUE(ConvertHexToByte(sTitle.c_str() + 1, body.data(), static_cast<std::uint32_t>(body.size())));
  EXPECT_EQ(Decrypt(fileKey, 3, body), "Rechnung M\xE4rz");
}

// Runs a command and returns its exit code, with its output in sOut.
int RunCommand(const std::string& sCommand, std::string& sOut) {
  sOut.clear();
  // 2>&1 folds error output into sOut; the deleter closes the pipe on an early return.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((sCommand + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return -1;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) sOut.append(buffer, n);
  // release() hands the pipe to an explicit pclose so its exit status can be read; abnormal
  // termination reports -1.
  const int nStatus = pclose(pipe.release());
  return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

TEST_F(PdfSecurityTest, EncryptedDocumentOpensInPopplerAndQpdfWithItsPassword) {
  std::string sOut;
  if (RunCommand("command -v pdftotext && command -v pdfinfo && command -v qpdf", sOut) != 0)
    GTEST_SKIP() << "poppler-utils and qpdf are needed (tools/debian-packages/crypto.txt)";

  // A one-page document whose content stream and title are encrypted by the handler.
  std::string sPdf = "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
  // Records each object's start offset; the object number is its position, counting from 1.
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& sBody) {
    offsets.push_back(sPdf.size());
    sPdf += std::to_string(offsets.size()) + " 0 obj\n" + sBody + "\nendobj\n";
  };
  object("<</Type/Catalog/Pages 2 0 R>>");
  object("<</Type/Pages/Kids[3 0 R]/Count 1>>");
  object("<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>");
  // The 4 must match this object's number, since each object's key is derived from it.
  const auto stream = Stream(4, "BT /F1 18 Tf 20 100 Td (Hello Velunora) Tj ET", true);
  object(std::string(stream.begin(), stream.end()) + "\r\nendstream");
  object("<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
  // The title string sits in object 6 and is encrypted under that object's key.
  object("<</Title " + Text(6, "Geheimer Titel") + ">>");
  // Encryption dictionary for AES-128 (V 4, R 4, AESV2) with the O and U values from SetUp.
  object(std::string("<</Filter/Standard/V 4/R 4/Length 128/P -4") +
         "/CF<</StdCF<</CFM/AESV2/AuthEvent/DocOpen/Length 16>>>>/StmF/StdCF/StrF/StdCF" + "/O<" + block.o +
         ">/U<" + block.u + ">>>");
  const std::size_t nXref = sPdf.size();
  sPdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t nOffset : offsets) {
    char sLine[24];
    // Each cross-reference entry is exactly 20 bytes: a 10-digit offset, a space, the generation,
    // a space, 'n', a space and a newline.
    std::snprintf(sLine, sizeof sLine, "%010zu 00000 n \n", nOffset);
    sPdf += sLine;
  }
  // The same document ID used for the O and U values appears twice in /ID.
  sPdf += "trailer\n<</Size " + std::to_string(offsets.size() + 1) +
          "/Root 1 0 R/Info 6 0 R/Encrypt 7 0 R/ID[<" + kDocumentId + "><" + kDocumentId +
          ">]>>\nstartxref\n" + std::to_string(nXref) + "\n%%EOF\n";

  char sDir[] = "/tmp/velunora-pdfXXXXXX";
  ASSERT_NE(mkdtemp(sDir), nullptr);
  const std::string sPath = std::string(sDir) + "/encrypted.pdf";
  ASSERT_EQ(CEnv::Default()->WriteBytesToFile(sPath, Bytes(sPdf)), kEnvOk);

  // The right password must open the document and reveal the decrypted text and title; a wrong one
  // must fail.
  EXPECT_EQ(RunCommand("pdftotext -upw 'Geheim#42' " + sPath + " -", sOut), 0) << sOut;
  EXPECT_NE(sOut.find("Hello Velunora"), std::string::npos) << sOut;
  EXPECT_EQ(RunCommand("pdfinfo -upw 'Geheim#42' " + sPath, sOut), 0) << sOut;
  EXPECT_NE(sOut.find("Geheimer Titel"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("print:yes copy:yes change:yes addNotes:yes algorithm:AES"), std::string::npos) << sOut;
  EXPECT_NE(RunCommand("pdftotext -upw wrong " + sPath + " -", sOut), 0);

  EXPECT_EQ(RunCommand("qpdf --password='Geheim#42' --check " + sPath, sOut), 0) << sOut;
  // Because O was computed from the same password, qpdf accepts it as the owner password.
  EXPECT_NE(sOut.find("Supplied password is owner password"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("modify anything: allowed"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("stream encryption method: AESv2"), std::string::npos) << sOut;
  EXPECT_NE(RunCommand("qpdf --password=wrong --check " + sPath, sOut), 0);

  (void)CEnv::Default()->RemoveFile(sPath);
  (void)CEnv::Default()->RemoveDir(sDir);
}

}  // namespace
