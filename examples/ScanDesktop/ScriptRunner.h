// Drives the sample host's windows from a script, one command a line, by the widgets' identifiers (their
// object names), in real time:
//   wait ID [TEXT]      until a visible widget ID shows (and its text starts with TEXT)
//   tap ID              a click in the middle of widget ID, once it is enabled
//   swipe ID DIRECTION  a drag across widget ID (once it is enabled): left, right, up or down
//   hold ID X1 Y1 X2 Y2 a finger put on widget ID at (X1, Y1) and moved to (X2, Y2) (its pixels), kept down
//   release             the held finger lifted
//   advance MS          let MS milliseconds pass
//   choose FILE...      pick the files in the open file dialog (relative to the working folder)
//   cancel-dialog       close the open file dialog without a choice
//   appearance STYLE    light or dark
//   resize W H          the window the user sees to W x H pixels
//   shot NAME           the window the user sees as NAME.png in the shot folder
// tap, swipe and hold refuse a widget whose middle lies outside the visible window (clipped by the
// window or a widget around it, or off the screen): a user could not touch it.
// Each command is echoed with the milliseconds since the start, and a wait again when it is over. Blank lines and lines starting with #
// are skipped. A wait gives up after the time-out; a command
// that cannot run stops the script with a message. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

class ScriptRunner : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QString shotFolder;     // empty: shots are refused
    int waitTimeoutMs = 120000;
  };

  // False with error set when the file cannot be read or holds an unknown command.
  bool load(const QString& path, QString* error);
  void start(const Options& options);

  // The visible widget named id in any window (a window itself included), or null.
  static QWidget* findVisible(const QString& id);

 signals:
  // ok false: the script stopped at a command; message says which and why.
  void finished(bool ok, const QString& message);

 private:
  struct Command {
    int line = 0;
    QStringList words;
  };

  void runNext();
  // Runs one command; false with *error when it cannot.
  bool run(const Command& command, QString* error);
  void poll();
  void fail(const QString& message);

  QList<Command> m_commands;
  int m_next = 0;
  Options m_options;
  QTimer m_pollTimer;
  qint64 m_waitDeadline = 0;
  // While a tap or swipe waits for its widget to be enabled: when it gives up (0: not waiting).
  qint64 m_enabledDeadline = 0;
  QElapsedTimer m_started;
  // The widget a held finger is on, and where.
  QPointer<QWidget> m_held;
  QPoint m_heldAt;
};
