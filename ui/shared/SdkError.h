// How the public layer reports: a refusal the host should see becomes the SDK's last error (read
// through VelunoraSDK), a failure it does not see a trace line at the error level.
#pragma once

#include <QString>

class SdkError {
 public:
  static constexpr int kTraceLevelError = 3;

  // Sets the SDK's last error to code and text; always false, so a refusal reads `return SdkError::set(...)`.
  static bool set(int code, const QString& text);
  // Writes text to the trace at the error level.
  static void trace(const QString& text);
};
