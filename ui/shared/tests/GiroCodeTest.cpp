/*
 * Checks how GiroCode turns the eleven-line payment payload into the payment JSON the host reads.
 * It does so at three levels: buildPaymentJson on one text, parseResults on decoded texts, and
 * analyze and analyzePickerResults on images, photographs and picked files. The payload helper
 * varies a fixed example line by line, and json writes the expected text in the layout the code
 * emits, so each case is one exact string comparison. The fixture publishes its
 * PhotoPaymentConfiguration before each test, because analyze reads nothing without a payment flow
 * that allows codes. Failures are checked through the harness core's trace lines.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <mutex>

#include "platform/barcode/tests/QrCodeImage.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/GiroCode.h"

namespace {

// kExampleJson shows where the lines go: 4 to BIC, 5 to SEPACreditor, 6 to IBAN, 7 to Amount, and
// 9 and 10 together to Reference.
const char* const kExample[] = {"BCD", "002", "1", "SCT", "ABCDDEFFXXX", "Example Ltd", "DE00 1234 5678 9012 3456 78",
                                "EUR12.50", "", "RF18 5390 0754 7034", "Invoice 4711"};

// The example payload with lines replaced (index -> text) and joined by separator.
QString payload(const std::map<int, QString>& replaced = {}, const QString& separator = "\n", int lines = 11) {
  // Only indices below lines are taken, so lines = 10 drops the last line and a replacement at 10
  // or above is unused.
  QStringList parts;
  for (int i = 0; i < lines; ++i) parts << (replaced.count(i) ? replaced.at(i) : QString(kExample[i]));
  return parts.join(separator);
}

// The payment JSON of the Part's layout with those values.
QString json(const QString& bic, const QString& iban, const QString& amount, const QString& reference,
             const QString& creditor) {
  // Values are inserted unescaped, so a case with quotes or control characters passes the escaped
  // text it expects; every address field but Bank stays empty.
  return "{\n  \"Address\": {\n    \"Name1\": \"\",\n    \"Name2\": \"\",\n    \"Name3\": \"\",\n"
         "    \"Zipcode\": \"\",\n    \"City\": \"\",\n    \"Street\": \"\",\n    \"Phone\": \"\",\n"
         "    \"CustomerId\": \"\",\n    \"Bank\": [{\"BIC\": \"" +
         bic + "\", \"IBAN\": \"" + iban + "\"}]\n  },\n  \"Date\": \"\",\n  \"Amount\": \"" + amount +
         "\",\n  \"InvoiceId\": \"\",\n  \"Reference\": \"" + reference + "\",\n  \"SEPACreditor\": \"" + creditor +
         "\"\n}";
}

// Worked from the example: the IBAN loses its spaces, "EUR12.50" gives "12.50", and the structured
// reference and the text are joined by one space.
const QString kExampleJson =
    json("ABCDDEFFXXX", "DE00123456789012345678", "12.50", "RF18 5390 0754 7034 Invoice 4711", "Example Ltd");

class GiroCodeTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    // Its defaults allow codes; a test that wants otherwise changes the member or publishes
    // another configuration.
    CurrentValues::publish(&payment);
  }
  void TearDown() override {
    // Clears the published pointer before the member it points to is destroyed with the fixture.
    CurrentValues::resetForTest();
    UiHarness::TearDown();
  }
  // A failed write fails the test but still returns the URL.
  QUrl imageFile(const QString& name, const cv::Mat& image) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(cv::imwrite(path.toStdString(), image));
    return QUrl::fromLocalFile(path);
  }

  PhotoPaymentConfiguration payment;
  QTemporaryDir folder;
};

TEST(GiroCodePayload, PayloadsBecomeThePaymentJson) {
  struct Case {
    const char* name;
    QString payload;
    std::optional<QString> json;
  };
  const QString ten = payload({}, "\n", 10);
  // Ten lines are too few; an amount without digits after the currency gives an empty Amount; an
  // empty structured reference leaves only the text; a field is trimmed and its quote, backslash
  // and tab are escaped. CRLF ends a line, but a lone carriage return inside a line stays and is
  // escaped as "\r".
  const std::vector<Case> cases = {
      {"the example", payload(), kExampleJson},
      {"CRLF line ends", payload({}, "\r\n"), kExampleJson},
      {"ten lines", ten, std::nullopt},
      {"two-character amount", payload({{7, "EU"}}),
       json("ABCDDEFFXXX", "DE00123456789012345678", "", "RF18 5390 0754 7034 Invoice 4711", "Example Ltd")},
      {"three-character amount", payload({{7, "EUR"}}),
       json("ABCDDEFFXXX", "DE00123456789012345678", "", "RF18 5390 0754 7034 Invoice 4711", "Example Ltd")},
      {"no structured reference", payload({{9, ""}}),
       json("ABCDDEFFXXX", "DE00123456789012345678", "12.50", "Invoice 4711", "Example Ltd")},
      {"quotes, backslash and tab", payload({{5, " Ex\"am\\ple\tLtd "}}),
       json("ABCDDEFFXXX", "DE00123456789012345678", "12.50", "RF18 5390 0754 7034 Invoice 4711",
            "Ex\\\"am\\\\ple\\tLtd")},
      {"lone carriage return kept", payload({{10, "Inv\roice"}}),
       json("ABCDDEFFXXX", "DE00123456789012345678", "12.50", "RF18 5390 0754 7034 Inv\\roice", "Example Ltd")},
  };
  // The optionals are equal only when both are empty or both hold the same text, so a nullopt case
  // fails on any JSON.
  for (const Case& c : cases) EXPECT_EQ(GiroCode::buildPaymentJson(c.payload), c.json) << c.name;
}

// JSON is what the host reads: every control character a field can hold is escaped, so a strict parser
// takes the text (no raw control character but the line feeds between members; Qt's parser is lenient
// there) and reads each field back as it was.
TEST(GiroCodePayload, ControlCharactersInFieldsGiveStrictJson) {
  EXPECT_EQ(GiroCode::buildPaymentJson(payload({{5, QStringLiteral("Ex\x01" "ample\x1f")}})),
            json("ABCDDEFFXXX", "DE00123456789012345678", "12.50", "RF18 5390 0754 7034 Invoice 4711",
                 "Ex\\u0001ample\\u001F"));
  // Each control character from 1 to 0x1F goes into three fields at once: BIC, creditor name and
  // the text that ends Reference.
  for (char16_t code = 1; code < 0x20; ++code) {
    if (code == '\n') continue;  // it ends a line of the payload
    const QString field = QStringLiteral("A") + QChar(code) + QStringLiteral("B");
    const std::optional<QString> text = GiroCode::buildPaymentJson(payload({{4, field}, {5, field}, {10, field}}));
    ASSERT_TRUE(text) << int(code);
    for (const QChar c : *text) {
      if (c.unicode() < 0x20) {
        ASSERT_EQ(c, QChar('\n')) << "raw control character in the JSON for " << int(code);
      }
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << int(code) << ": " << error.errorString().toStdString();
    EXPECT_EQ(document["SEPACreditor"].toString(), field) << int(code);
    EXPECT_EQ(document["Reference"].toString(), "RF18 5390 0754 7034 " + field) << int(code);
    EXPECT_EQ(document["Address"]["Bank"][0]["BIC"].toString(), field) << int(code);
  }
}

TEST(GiroCodePayload, TheFirstTextWithTheTagDecides) {
  // A variable named std leaves std::vector below intact, because lookup before :: considers only
  // namespaces and types.
  const auto std = [](const QString& text) { return text.toStdString(); };
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::optional<QString> json;
  };
  // The tag counts anywhere in the first line ("XBCDX") but only in upper case. A text whose first
  // line is blank or lacks the tag is passed over. The first text that has the tag decides, even
  // when it is too short to give JSON and a full payload follows.
  const std::vector<Case> cases = {
      {"XBCDX accepted", {std(payload({{0, "XBCDX"}}))}, kExampleJson},
      {"bcd refused", {std(payload({{0, "bcd"}}))}, std::nullopt},
      {"blank first line skipped", {"  \nBCD", std(payload())}, kExampleJson},
      {"other codes skipped", {"https://example.com", std(payload())}, kExampleJson},
      {"a short payload ends the search", {std(payload({}, "\n", 10)), std(payload())}, std::nullopt},
      {"none", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GiroCode::parseResults(c.texts), c.json) << c.name;
}

TEST_F(GiroCodeTest, NormalAndInvertedCodesAreRead) {
  const cv::Mat code = qr_test::codeImage(payload().toStdString());
  cv::Mat inverted, bgra;
  // The inverted copy is light on dark; converting it to four channels also exercises the BGRA
  // path.
  cv::bitwise_not(code, inverted);
  cv::cvtColor(inverted, bgra, cv::COLOR_GRAY2BGRA);
  EXPECT_EQ(GiroCode::analyze(code), kExampleJson);
  EXPECT_EQ(GiroCode::analyze(bgra), kExampleJson);
  // Wraps bgra's pixels without copying, using its row stride; since the picture is grey, the byte
  // order of RGB32 does not matter.
  const QImage image(bgra.data, bgra.cols, bgra.rows, static_cast<qsizetype>(bgra.step[0]), QImage::Format_RGB32);
  EXPECT_EQ(GiroCode::analyze(image), kExampleJson);
  EXPECT_EQ(GiroCode::analyze(image.convertToFormat(QImage::Format_RGB888)), kExampleJson);
}

TEST_F(GiroCodeTest, APhotographedInvoiceGivesItsPaymentJson) {
  const std::string epc = payload({}, "\n").toStdString();
  EXPECT_EQ(GiroCode::analyze(qr_test::photographedInvoice(epc)), kExampleJson);
  EXPECT_EQ(GiroCode::analyze(qr_test::photographedInvoice("")), std::nullopt);
}

TEST_F(GiroCodeTest, NothingIsReadUnlessThePaymentFlowAllowsCodes) {
  const cv::Mat code = qr_test::codeImage(payload().toStdString());
  // Either gate alone stops the read: a payment flow that forbids codes, or a document-scan
  // configuration as the current one.
  payment.allowGiroCode = false;
  EXPECT_EQ(GiroCode::analyze(code), std::nullopt);
  DocumentScannerConfiguration scan;
  CurrentValues::publish(&scan);
  EXPECT_EQ(GiroCode::analyze(code), std::nullopt);
  EXPECT_TRUE(core().traceLines().empty()) << "not even a trace";
}

TEST_F(GiroCodeTest, AnUnreadableImageIsTracedAsAbsent) {
  EXPECT_EQ(GiroCode::analyze(cv::Mat()), std::nullopt);
  ASSERT_EQ(core().traceLines().size(), 1u);
  EXPECT_EQ(core().traceLines()[0].level, 3);
  // rfind with position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(core().traceLines()[0].text.rfind("GiroCode analyze(pixelBuffer) error: ", 0), 0u)
      << core().traceLines()[0].text;
}

TEST_F(GiroCodeTest, PickedPhotosAreSearchedUntilOneHasACode) {
  // A white page holds no code but reads without error; a missing file and a file of plain text
  // are the two failures, each traced once.
  const cv::Mat blank(400, 300, CV_8UC3, cv::Scalar(255, 255, 255));
  const QUrl empty = imageFile("empty.png", blank);
  const QUrl missing = QUrl::fromLocalFile(folder.filePath("missing.jpg"));
  QFile junk(folder.filePath("junk.jpg"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  const QUrl code = imageFile("code.png", qr_test::codeImage(payload().toStdString()));

  // The second argument bounds the reads in flight, as the messages below say; an empty list gives
  // nullopt.
  EXPECT_EQ(GiroCode::analyzePickerResults({}, 2), std::nullopt);
  EXPECT_EQ(GiroCode::analyzePickerResults({empty, empty}, 2), std::nullopt);
  const QUrl junkUrl = QUrl::fromLocalFile(junk.fileName());
  EXPECT_EQ(GiroCode::analyzePickerResults({missing, junkUrl}, 2), std::nullopt);
  std::vector<std::string> traces;
  for (const auto& line : core().traceLines()) traces.push_back(std::to_string(line.level) + " " + line.text);
  // Sorted so the comparison does not depend on which failing read is traced first.
  std::sort(traces.begin(), traces.end());
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "3 GiroCodeAnalyzer analyze from PHPickerResult had an error: Error Domain=DecodeFail Code=-2",
                        "3 GiroCodeAnalyzer analyze from PHPickerResult had an error: Error Domain=NoData Code=-1"}));
  // The code in the last photo is found once the reads before it made room.
  EXPECT_EQ(GiroCode::analyzePickerResults({empty, missing, junkUrl, code}, 2), kExampleJson);
  // A limit of 0 still lets one read run.
  EXPECT_EQ(GiroCode::analyzePickerResults({code, empty, empty}, 0), kExampleJson) << "at least one read at a time";
}

}  // namespace
