// A screen that writes each life-cycle call into a shared log as "<name>.<hook>".
#pragma once

#include <QStringList>

#include "platform/kit/Screen.h"

class RecordingScreen : public Screen {
 public:
  // Sets the object name so tests can find the screen by it; the log is written to through the
  // pointer and not owned.
  RecordingScreen(const QString& name, QStringList* log) : m_name(name), m_log(log) { setObjectName(name); }

 protected:
  void viewDidLoad() override { note("viewDidLoad"); }
  void viewWillAppear(bool) override { note("viewWillAppear"); }
  void viewDidAppear(bool) override { note("viewDidAppear"); }
  void viewWillDisappear(bool) override { note("viewWillDisappear"); }
  void viewDidDisappear(bool) override { note("viewDidDisappear"); }

 private:
  // The hooks' animated flag is not recorded, only the screen's name and the hook.
  void note(const char* hook) { m_log->append(m_name + "." + hook); }
  const QString m_name;
  QStringList* m_log;
};
