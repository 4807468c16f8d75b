#include "ui/public/VelunoraSDK.h"

#include <QDir>
#include <QFileInfo>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/LibraryFolder.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/SdkError.h"
#include "ui/shared/WorkerOCR.h"

namespace {

// The edge-detection model; the core's detectors load it from the data folder by this name.
const QString kModel = QStringLiteral("model.onnx");
const QString kBankTable = QStringLiteral("Matcher.Dat");
const char* const kDataFiles[] = {"Matcher.Dat", "Matcher2.Dat", "Matcher3.Dat", "XRechnungTemplate.txt"};

// Poppler's own messages are a library's diagnostics: warnings in the trace, never standard error.
constexpr int kPopplerTraceLevel = 11;

void tracePopplerMessage(const QString& message) {
  CoreApi::current().libWriteTrace(kPopplerTraceLevel, ("PdfDocument poppler " + message).toStdString());
}

bool exists(const QString& fileName) { return QFileInfo::exists(QDir(VelunoraSDK::dataFolder()).filePath(fileName)); }

// Copies fileName out of the bundle in the background; a failure writes failureText and the reason.
void queueCopy(const QString& fileName, const QString& failureText) {
  Dispatch::global([fileName, failureText] {
    QString error;
    if (!Bundle::installDataFile(fileName, VelunoraSDK::dataFolder(), &error)) SdkError::trace(failureText + error);
  });
}

}  // namespace

QString VelunoraSDK::dataFolder() { return LibraryFolder::path() + QStringLiteral("/Velunora"); }

bool VelunoraSDK::initSDK() {
  const QString libraryFolder = LibraryFolder::path();
  if (libraryFolder.isEmpty()) return SdkError::set(1, QStringLiteral("initSDK() the platform reports no library folder"));
  if (!CoreApi::current().libInitSDK(libraryFolder.toStdString(), kAppVersion)) return false;
  PdfDocument::setMessageSink(&tracePopplerMessage);
  installModel();
  for (const char* fileName : kDataFiles) installDataFile(QString::fromLatin1(fileName));
  if (!DeviceConfigBridge::shared().read()) SdkError::trace(QStringLiteral("initSDK() reading device config failed"));
  WorkerOCR::start();
  return true;
}

void VelunoraSDK::installModel() {
  if (!exists(kModel)) queueCopy(kModel, QStringLiteral("setupClipingModel() copyItem failed error: "));
  // The detectors load the model only when they first run: by then the copy is in place.
  CoreApi::current().libSetClipingModelPath(QDir(dataFolder()).filePath(kModel).toStdString());
}

void VelunoraSDK::installDataFile(const QString& fileName) {
  Dispatch::global([fileName] {
    if (exists(fileName)) return;
    // A resource name and a type, split at the first dot.
    const qsizetype dot = fileName.indexOf('.');
    if (dot <= 0 || dot == fileName.size() - 1) {
      SdkError::trace("setupMatcher not enough parts in filename: " + fileName);
      return;
    }
    if (Bundle::dataFilePath(fileName).isEmpty()) {
      SdkError::trace("setupMatcher the library's bundle has no " + fileName);
      return;
    }
    queueCopy(fileName, QStringLiteral("setupMatcher copyItem failed error: "));
  });
  if (!exists(kBankTable)) queueCopy(kBankTable, QStringLiteral("setupBICMatcher copyItem failed error: "));
}

int VelunoraSDK::version() { return CoreApi::current().libVersion(); }

QString VelunoraSDK::getLastError() { return QString::fromStdString(CoreApi::current().libGetLastError(nullptr)); }

VelunoraError VelunoraSDK::getLastErrorCode() {
  return velunoraErrorFromRaw(static_cast<uint32_t>(CoreApi::current().libGetLastErrorCode())).value_or(VelunoraError::None);
}

bool VelunoraSDK::deleteTempFiles(bool deleteTraceFileContent) {
  return CoreApi::current().libDeleteTempFiles(deleteTraceFileContent);
}
