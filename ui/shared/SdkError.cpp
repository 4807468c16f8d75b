/*
 * Forwards both kinds of report to the current core API, converting the text to std::string.
 */
#include "ui/shared/SdkError.h"

#include "platform/coreapi/CoreApi.h"

bool SdkError::set(int code, const QString& text) {
  CoreApi::current().libSetLastError(code, text.toStdString());
  return false;
}

void SdkError::trace(const QString& text) { CoreApi::current().libWriteTrace(kTraceLevelError, text.toStdString()); }
