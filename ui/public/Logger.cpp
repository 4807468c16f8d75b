/*
 * Forwards trace settings to the current core instance: the level as its enum number, and the
 * trace file name converted to a QString.
 */
#include "ui/public/Logger.h"

#include "platform/coreapi/CoreApi.h"

std::optional<Logger::Level> Logger::level(uint32_t rawValue) {
  if (rawValue > static_cast<uint32_t>(Level::all)) return std::nullopt;
  return static_cast<Level>(rawValue);
}

void Logger::setLogLevel(Level level) { CoreApi::current().libSetLogLevel(static_cast<int>(level)); }

QString Logger::getTraceFile() { return QString::fromStdString(CoreApi::current().libLoggerFilename()); }
