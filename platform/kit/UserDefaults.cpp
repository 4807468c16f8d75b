/*
 * Reads and writes boolean defaults through one QSettings. A test's settings take precedence while
 * they are set.
 */
#include "platform/kit/UserDefaults.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

QSettings* g_testSettings = nullptr;

}  // namespace

QSettings& UserDefaults::standard() {
  if (g_testSettings) return *g_testSettings;
  // Organisation and application names come from the host's QCoreApplication.
  static QSettings* settings = new QSettings(QSettings::IniFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName());
  return *settings;
}

bool UserDefaults::boolForKey(const QString& key) { return standard().value(key, false).toBool(); }

void UserDefaults::setBool(const QString& key, bool value) {
  standard().setValue(key, value);
  // sync writes each change to disk at once.
  standard().sync();
}

void UserDefaults::setStandardForTest(QSettings* settings) { g_testSettings = settings; }
