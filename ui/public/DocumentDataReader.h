// Data extraction without a screen: loads a PDF (with an optional password) or an image into the
// core's page stack, has the text of every PDF page recognised, returns page texts, runs the document
// analysis and sets its options. Class-level operations, synchronous on the caller's thread; refusals
// set the SDK's last error (read through VelunoraSDK).
//
// Hosts that call by name find the operations as invokable methods under the names of the class's
// messages ("loadFileWithFileUrl", "getTextWithPageNumber", ...); there a null password is absent.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

class AnalyzeConfiguration;

class DocumentDataReader : public QObject {
  Q_OBJECT
 public:
  // A new stack from the file: a PDF is rendered, recognised and handed to the core (password for a
  // locked one); an image goes as for Document. XML empties the stack and is refused.
  static bool loadFile(const QUrl& fileUrl, const std::optional<QString>& password);
  // The same from data of the kind the extension names; XML is refused and leaves the stack.
  static bool loadFile(const QByteArray& data, const QString& fileExtension, const std::optional<QString>& password);
  static bool addPageFile(const QUrl& fileUrl);
  // The page's text (-1: all pages); empty when the core has none.
  static QString getText(int32_t pageNumber);
  // The document's analysis JSON; empty when the core has none.
  Q_INVOKABLE static QString analyze();
  // Hands the configuration's options and own IBAN to the core.
  static bool setAnalyzeConfiguration(const AnalyzeConfiguration& analyzeConfiguration);

  Q_INVOKABLE explicit DocumentDataReader(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE static bool loadFileWithFileUrl(const QUrl& fileUrl, const QString& password) {
    return loadFile(fileUrl, absentWhenNull(password));
  }
  Q_INVOKABLE static bool loadFileWithData(const QByteArray& data, const QString& fileExtension,
                                           const QString& password) {
    return loadFile(data, fileExtension, absentWhenNull(password));
  }
  Q_INVOKABLE static bool addPageFileWithFileUrl(const QUrl& fileUrl) { return addPageFile(fileUrl); }
  Q_INVOKABLE static QString getTextWithPageNumber(qint32 pageNumber) { return getText(pageNumber); }
  Q_INVOKABLE static bool setAnalyzeConfigurationWithAnalyzeConfiguration(AnalyzeConfiguration* analyzeConfiguration);

 private:
  static std::optional<QString> absentWhenNull(const QString& text) {
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
  }
};
