/*
 * Looks up resources under the library's Qt resource prefix and in the folders the host
 * registered. Texts come from a JSON table that tablePath chooses from the preferred languages and
 * table caches by path; formatInteger fills in their one integer placeholder. Images load as SVG,
 * then @2x PNG, then plain PNG, from the library or from the host folders in order.
 * installDataFile copies a shipped file to disk through a temporary file and a rename. The test
 * hooks change the file-scope globals below.
 */
#include "ui/shared/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryFile>

namespace {

const QString kStrings = QStringLiteral(":/velunora/strings/");
const QString kImages = QStringLiteral(":/velunora/images/");
const QString kData = QStringLiteral(":/velunora/data/");
const QString kDevelopmentLanguage = QStringLiteral("en");

// A non-empty list replaces the system languages; it is set only through
// setPreferredLanguagesForTest.
QStringList g_testLanguages;
QStringList g_hostFolders;
bool g_emptyTablesForTest = false;

// The table for the first preferred language the bundle has ("de-DE" also tries "de").
QString tablePath() {
  // uiLanguages lists the user's languages in order of preference.
  const QStringList languages = g_testLanguages.isEmpty() ? QLocale::system().uiLanguages() : g_testLanguages;
  for (const QString& language : languages) {
    QString tag = language;
    tag.replace('_', '-');
    for (;;) {
      const QString path = kStrings + tag + ".json";
      if (QFile::exists(path)) return path;
      // Example: "de_DE" becomes "de-DE", so "de-DE.json" is tried, then "de.json", then the next
      // language.
      const qsizetype dash = tag.lastIndexOf('-');
      if (dash < 0) break;
      tag.truncate(dash);
    }
  }
  return kStrings + kDevelopmentLanguage + ".json";
}

const QJsonObject& table() {
  static const QJsonObject empty;
  if (g_emptyTablesForTest) return empty;
  // Each table file is read once per path, so a change of language picks up another table. A
  // missing or unreadable file is cached as an empty object, and every key then gives itself.
  static QHash<QString, QJsonObject> tables;
  const QString path = tablePath();
  auto found = tables.find(path);
  if (found == tables.end()) {
    QFile file(path);
    QJsonObject object;
    if (file.open(QIODevice::ReadOnly)) object = QJsonDocument::fromJson(file.readAll()).object();
    found = tables.insert(path, object);
  }
  return *found;
}

Image loadImage(const QString& folder, const QString& name) {
  const QString base = QDir(folder).filePath(name);
  if (QFile::exists(base + ".svg")) {
    QSvgRenderer svg(base + ".svg");
    // An SVG that fails to load or has no size gives a null image, without falling back to PNG.
    if (!svg.isValid() || svg.defaultSize().isEmpty()) return Image();
    QImage pixels(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    svg.render(&painter);
    return Image(pixels);
  }
  QImage retina(base + "@2x.png");
  if (!retina.isNull()) {
    // The ratio of 2 makes the image count at half its pixel size.
    retina.setDevicePixelRatio(2.0);
    return Image(retina);
  }
  return Image(QImage(base + ".png"));
}

}  // namespace

QString Bundle::localizedString(const QString& key) {
  const QJsonValue value = table().value(key);
  // A missing key and a non-string value both give the key back.
  return value.isString() ? value.toString() : key;
}

QString Bundle::localizedFormat(const QString& key, long long value) {
  return formatInteger(localizedString(key), value);
}

QString Bundle::formatInteger(const QString& format, long long value) {
  static const QRegularExpression conversion(QStringLiteral("%(%|lld|ld|d|i)"));
  QString result;
  qsizetype at = 0;
  bool filled = false;
  // Example: "%d of %d, 100%%" with value 3 gives "3 of %d, 100%".
  for (auto it = conversion.globalMatch(format); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    result += format.mid(at, match.capturedStart() - at);
    if (match.captured(1) == "%") {
      result += '%';
    } else if (!filled) {
      result += QString::number(value);
      filled = true;
    } else {
      // Placeholders after the first are copied unchanged.
      result += match.captured(0);
    }
    at = match.capturedEnd();
  }
  // The text after the last match is appended unchanged.
  return result + format.mid(at);
}

Image Bundle::libraryImage(const QString& name) { return loadImage(kImages, name); }

Image Bundle::hostImage(const QString& name) {
  for (const QString& folder : g_hostFolders) {
    Image image = loadImage(folder, name);
    // The first registered folder that has the image wins.
    if (!image.isNull()) return image;
  }
  return Image();
}

void Bundle::addHostImageFolder(const QString& folder) { g_hostFolders.append(folder); }

QString Bundle::dataFilePath(const QString& fileName) {
  const QString path = kData + fileName;
  return QFile::exists(path) ? path : QString();
}

bool Bundle::installDataFile(const QString& fileName, const QString& folder, QString* error) {
  const QString target = QDir(folder).filePath(fileName);
  // An existing file counts as installed, whatever its contents.
  if (QFileInfo::exists(target)) return true;
  const QString source = dataFilePath(fileName);
  if (source.isEmpty()) {
    *error = "the bundle has no file " + fileName;
    return false;
  }
  QFile in(source);
  QTemporaryFile out(target + ".XXXXXX");  // beside the target: the rename stays on one file system
  if (!in.open(QIODevice::ReadOnly) || !out.open()) {
    *error = "cannot copy " + fileName + ": " + (in.isOpen() ? out.errorString() : in.errorString());
    return false;
  }
  // A short write is caught by comparing the bytes written with the source's size.
  if (out.write(in.readAll()) != in.size() || !out.flush()) {
    *error = "cannot write " + out.fileName() + ": " + out.errorString();
    return false;
  }
  out.close();
  // QFile::rename never replaces an existing file: when another copy got there first, it wins and
  // ours is removed with the temporary file.
  if (QFile::rename(out.fileName(), target)) {
    out.setAutoRemove(false);
    return true;
  }
  // The rename failed but the target exists, so another copy is in place and this one counts as
  // success.
  if (QFileInfo::exists(target)) return true;
  *error = "cannot rename " + out.fileName() + " to " + target;
  return false;
}

void Bundle::setPreferredLanguagesForTest(const QStringList& languages) { g_testLanguages = languages; }

void Bundle::setEmptyStringTablesForTest(bool empty) { g_emptyTablesForTest = empty; }

void Bundle::clearHostImageFoldersForTest() { g_hostFolders.clear(); }
