// The core's trace: its level and the path of the trace file. Class-level only; hosts that call by
// name find "setLogLevelWithLevel" and "getTraceFile" as invokable methods.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class Logger : public QObject {
  Q_OBJECT
 public:
  // Handed to the core unchanged, which maps them to its trace levels 0, 1, 3, 11, 21, 31 and 100.
  enum class Level : uint32_t { off = 0, critical = 1, error = 2, warning = 3, info = 4, debug = 5, all = 6 };
  // Absent for 7 and above.
  static std::optional<Level> level(uint32_t rawValue);

  static void setLogLevel(Level level);
  // The trace file's path; empty when there is none.
  Q_INVOKABLE static QString getTraceFile();

  Q_INVOKABLE explicit Logger(QObject* parent = nullptr) : QObject(parent) {}
  // A raw value that is no level changes nothing.
  Q_INVOKABLE static void setLogLevelWithLevel(quint32 rawValue) {
    if (const std::optional<Level> known = level(rawValue)) setLogLevel(*known);
  }
};
