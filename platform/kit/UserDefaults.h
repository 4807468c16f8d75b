// The standard user defaults ("OnboardingShown", "EdgeDetectionDialogShown") over QSettings: an INI
// file under the user's configuration folder in production, a test's own file in tests. Main thread.
#pragma once

#include <QString>

class QSettings;

class UserDefaults {
 public:
  // Absent keys read false.
  static bool boolForKey(const QString& key);
  static void setBool(const QString& key, bool value);

  // Tests only: settings (not owned) replace the standard ones; null restores them.
  static void setStandardForTest(QSettings* settings);

 private:
  static QSettings& standard();
};
