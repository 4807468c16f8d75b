/*
 * Runs a text script against the application's visible widgets, one command at a time on the event
 * loop. load splits each line into words, checks them against argumentCounts and stores Command
 * entries; start schedules runNext. runNext works through the commands from m_next, handing "wait"
 * to the poll timer, "advance" to a single-shot timer and retrying a tap or swipe while its
 * control is disabled; every other command goes through run. Each step is printed to standard
 * output with the milliseconds since start. The run ends by emitting finished, with true after the
 * last command or false and a message from fail.
 */
#include "examples/ScanDesktop/ScriptRunner.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <map>

#include "platform/kit/Appearance.h"
#include "platform/kit/Gestures.h"

namespace {

// Interval of the wait polling and of the retries on a disabled control.
constexpr int kPollMs = 50;

// Commands and how many words each takes after its name (-1: at least one).
const std::map<QString, int>& argumentCounts() {
  // "wait" needs an id and may add expected text; "choose" takes one or more files.
  static const std::map<QString, int> counts = {
      {"wait", -1},    {"tap", 1},          {"swipe", 2},      {"advance", 1},
      {"choose", -1},  {"cancel-dialog", 0}, {"appearance", 1}, {"shot", 1},
      {"resize", 2},   {"hold", 5},          {"release", 0},
  };
  return counts;
}

QString textOf(const QWidget* widget) { return widget->property("text").toString(); }

// The visible file dialog, or null.
QFileDialog* openFileDialog() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // A dialog may be a window of its own or a child presented inside another window; the first
    // visible one found is used.
    if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) return dialog;
    for (auto* dialog : top->findChildren<QFileDialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
  }
  return nullptr;
}

// The window the user sees: the active one, else the last visible top-level window that is no dialog.
QWidget* shownWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  QWidget* shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Keeps overwriting, so the last visible non-dialog window in the list wins.
    if (top->isVisible() && !qobject_cast<QFileDialog*>(top)) shown = top;
  }
  return shown;
}

// Whether a user could touch the middle of widget: inside each widget that clips it, its window
// included, and on the screen.
bool reachable(const QWidget* widget) {
  const QPoint middle = widget->rect().center();
  QPoint at = middle;
  // Maps the middle point up into each parent's coordinates until the window, requiring it inside
  // every rect on the way; a button scrolled below its viewport fails.
  for (const QWidget* clip = widget; clip; clip = clip->isWindow() ? nullptr : clip->parentWidget()) {
    if (!clip->rect().contains(at)) return false;
    at = clip->mapToParent(at);
  }
  const QScreen* screen = widget->screen();
  // Without a screen only the clipping by the widget's parents counts.
  return !screen || screen->geometry().contains(widget->mapToGlobal(middle));
}

// The visible widget id that a finger can reach, or null with *error saying why not.
QWidget* touchable(const QString& id, QString* error) {
  QWidget* widget = ScriptRunner::findVisible(id);
  // The comma expression sets the message and returns null in one statement.
  if (!widget) return *error = id + " is not shown", nullptr;
  if (!reachable(widget)) return *error = id + " is not reachable: its middle lies outside the visible window", nullptr;
  return widget;
}

}  // namespace

QWidget* ScriptRunner::findVisible(const QString& id) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == id) return top;
    // Searches by object name through all descendants and takes the first visible match.
    for (QWidget* widget : top->findChildren<QWidget*>(id)) {
      if (widget->isVisible()) return widget;
    }
  }
  return nullptr;
}

bool ScriptRunner::load(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = "cannot read the script " + path + ": " + file.errorString();
    return false;
  }
  int line = 0;
  while (!file.atEnd()) {
    ++line;
    // Blank and comment lines are skipped, but the counter still advances, so errors name the line
    // in the file.
    const QString text = QString::fromUtf8(file.readLine()).trimmed();
    if (text.isEmpty() || text.startsWith('#')) continue;
    Command command{line, text.split(' ', Qt::SkipEmptyParts)};
    const auto known = argumentCounts().find(command.words.first());
    const int arguments = static_cast<int>(command.words.size()) - 1;
    if (known == argumentCounts().end()) {
      *error = QString("%1:%2: unknown command \"%3\"").arg(path).arg(line).arg(command.words.first());
      return false;
    }
    // An exact count, or at least one word for -1; "tap a b" has two arguments and is rejected.
    if (known->second >= 0 ? arguments != known->second : arguments < 1) {
      *error = QString("%1:%2: wrong number of words for \"%3\"").arg(path).arg(line).arg(command.words.first());
      return false;
    }
    m_commands.append(command);
  }
  return true;
}

void ScriptRunner::start(const Options& options) {
  m_options = options;
  m_started.start();
  m_pollTimer.setInterval(kPollMs);
  connect(&m_pollTimer, &QTimer::timeout, this, &ScriptRunner::poll);
  // Queued, so start returns before the first command runs.
  QTimer::singleShot(0, this, &ScriptRunner::runNext);
}

void ScriptRunner::runNext() {
  while (m_next < m_commands.size()) {
    const Command& command = m_commands[m_next];
    const QString& name = command.words.first();
    // A non-zero deadline means a retry of the same tap, whose line was already printed.
    if (m_enabledDeadline == 0) {
      // The time since the start lets a test check how long a screen stayed.
      std::printf("script: %lld ms: line %d: %s\n", static_cast<long long>(m_started.elapsed()), command.line,
                  qPrintable(command.words.join(' ')));
      std::fflush(stdout);
    }
    if (name == "tap" || name == "swipe") {
      // A control shown while its screen still loads is enabled a moment later, later on a busy machine:
      // a user waits for it too.
      const QWidget* widget = findVisible(command.words[1]);
      const qint64 now = QDateTime::currentMSecsSinceEpoch();
      // The first attempt sets the deadline; retries every 50 ms until the control is enabled or
      // the wait timeout passes, then run reports it disabled. A missing control falls through to
      // run as well, which reports it not shown.
      if (m_enabledDeadline == 0) m_enabledDeadline = now + m_options.waitTimeoutMs;
      if (widget && !widget->isEnabled() && now < m_enabledDeadline) {
        QTimer::singleShot(kPollMs, this, &ScriptRunner::runNext);
        return;
      }
      m_enabledDeadline = 0;
    }
    if (name == "wait") {
      m_waitDeadline = QDateTime::currentMSecsSinceEpoch() + m_options.waitTimeoutMs;
      m_pollTimer.start();
      // Checked at once, so a control already shown passes without a 50 ms delay; m_next advances
      // only when poll succeeds.
      poll();
      return;
    }
    if (name == "advance") {
      bool number = false;
      const int ms = command.words[1].toInt(&number);
      // fail returns void, so its call is returned directly.
      if (!number || ms < 0) return fail(QString("line %1: advance takes milliseconds").arg(command.line));
      ++m_next;
      // The next command runs only after the given milliseconds, leaving the event loop free
      // meanwhile.
      QTimer::singleShot(ms, this, &ScriptRunner::runNext);
      return;
    }
    QString error;
    if (!run(command, &error)) return fail(QString("line %1: %2").arg(command.line).arg(error));
    ++m_next;
  }
  // Reached only when every command has run.
  emit finished(true, QString());
}

void ScriptRunner::poll() {
  const Command& command = m_commands[m_next];
  const QWidget* widget = findVisible(command.words[1]);
  // The words after the id form a prefix; "wait hostResult PDF written" passes once the text
  // starts with "PDF written".
  const QString expected = command.words.mid(2).join(' ');
  if (widget && (expected.isEmpty() || textOf(widget).startsWith(expected))) {
    m_pollTimer.stop();
    std::printf("script: %lld ms: line %d: shown\n", static_cast<long long>(m_started.elapsed()), command.line);
    std::fflush(stdout);
    ++m_next;
    QTimer::singleShot(0, this, &ScriptRunner::runNext);
    return;
  }
  // Before the deadline, polling just continues.
  if (QDateTime::currentMSecsSinceEpoch() < m_waitDeadline) return;
  m_pollTimer.stop();
  QString seen = widget ? " (it shows \"" + textOf(widget) + "\")" : QString(" (not shown)");
  fail(QString("line %1: waited %2 ms for %3%4").arg(command.line).arg(m_options.waitTimeoutMs).arg(command.words[1]).arg(seen));
}

bool ScriptRunner::run(const Command& command, QString* error) {
  const QString& name = command.words.first();
  if (name == "tap" || name == "swipe") {
    QWidget* widget = touchable(command.words[1], error);
    if (!widget) return false;
    if (!widget->isEnabled()) return *error = command.words[1] + " is disabled", false;
    if (name == "tap") {
      // Clicked at the middle, the point reachable checked.
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
      return true;
    }
    static const std::map<QString, SwipeDirection> kDirections = {{"left", SwipeDirection::Left},
                                                                   {"right", SwipeDirection::Right},
                                                                   {"up", SwipeDirection::Up},
                                                                   {"down", SwipeDirection::Down}};
    const auto direction = kDirections.find(command.words[2]);
    if (direction == kDirections.end()) return *error = "a swipe goes left, right, up or down", false;
    sendSwipe(widget, direction->second);
    return true;
  }
  if (name == "choose" || name == "cancel-dialog") {
    QFileDialog* dialog = openFileDialog();
    if (!dialog) return *error = "no file dialog is open", false;
    if (name == "cancel-dialog") {
      dialog->reject();
      return true;
    }
    QStringList files;
    // Relative paths are resolved against the current directory.
    for (const QString& file : command.words.mid(1)) files << QDir::current().absoluteFilePath(file);
    // Typed as absolute paths into the file name field, as a user could: selectFile depends on the
    // dialog's model of its folder, which fills in later.
    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!nameField) return *error = "the file dialog has no file name field", false;
    QStringList quoted;
    for (const QString& file : files) quoted << "\"" + file + "\"";
    // Several files are quoted and separated by blanks in the one field.
    nameField->setText(files.size() == 1 ? files.first() : quoted.join(' '));
    QMetaObject::invokeMethod(dialog, "accept");
    return true;
  }
  if (name == "appearance") {
    const QString& style = command.words[1];
    if (style != "light" && style != "dark") return *error = "the appearance is light or dark", false;
    Appearance::instance().setStyle(style == "dark" ? Appearance::Style::Dark : Appearance::Style::Light);
    return true;
  }
  if (name == "hold") {
    QWidget* widget = touchable(command.words[1], error);
    if (!widget) return false;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
      bool number = false;
      // Words two to five are two points in the widget's pixels; the finger presses at the first,
      // moves to the second in five steps and stays down until "release".
      numbers[i] = command.words[2 + i].toInt(&number);
      if (!number) return *error = "hold takes two points in the widget's pixels", false;
    }
    const QPoint to(numbers[2], numbers[3]);
    constexpr int kHoldSteps = 5;
    sendPressAndMove(widget, QPoint(numbers[0], numbers[1]), to, kHoldSteps);
    // Remembered so that "release" lifts the finger at the point where it stopped.
    m_held = widget;
    m_heldAt = to;
    return true;
  }
  if (name == "release") {
    if (!m_held) return *error = "no finger is held", false;
    sendRelease(m_held, m_heldAt);
    m_held.clear();
    return true;
  }
  if (name == "resize") {
    bool width = false;
    bool height = false;
    const QSize size(command.words[1].toInt(&width), command.words[2].toInt(&height));
    // Rejects words that are no numbers and a width or height below one.
    if (!width || !height || size.isEmpty()) return *error = "resize takes a width and a height in pixels", false;
    QWidget* window = shownWindow();
    if (!window) return *error = "no window is shown", false;
    window->resize(size);
    return true;
  }
  if (name == "shot") {
    if (m_options.shotFolder.isEmpty()) return *error = "no shot folder given (--shots)", false;
    QWidget* window = shownWindow();
    if (!window) return *error = "no window is shown", false;
    QDir().mkpath(m_options.shotFolder);
    const QString path = QDir(m_options.shotFolder).filePath(command.words[1] + ".png");
    // Grabs only the shown window, saved as PNG named by the command's word.
    if (!window->grab().save(path)) return *error = "cannot write " + path, false;
    return true;
  }
  return *error = "unknown command " + name, false;
}

void ScriptRunner::fail(const QString& message) {
  // Moves m_next past the last command so that runNext's loop has nothing left to run.
  m_next = static_cast<int>(m_commands.size());
  emit finished(false, message);
}
