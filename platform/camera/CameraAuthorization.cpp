/*
 * Keeps the camera access state process-wide behind one mutex. status and requestAccess read a
 * scripted status when a test has set one, else whether a device refused. noteDeviceRefused makes
 * the refusal stick until resetForTest. requestAccess decides under the lock but answers later
 * through Dispatch::global.
 */
#include "platform/camera/CameraAuthorization.h"

#include <QCoreApplication>
#include <QVariant>

#include <mutex>

#include "platform/runtime/Dispatch.h"

namespace {

struct AuthorizationState {
  std::mutex mutex;
  // Guarded by mutex.
  bool deviceRefused = false;
  std::optional<CameraAuthorization::Status> scriptedStatus;
  bool grantOnRequest = true;
};

AuthorizationState& state() {
  static AuthorizationState* s = new AuthorizationState();  // never destroyed: workers may ask at exit
  return *s;
}

}  // namespace

CameraAuthorization::Status CameraAuthorization::status() {
  AuthorizationState& s = state();
  std::lock_guard lock(s.mutex);
  // A scripted status wins over any device refusal.
  if (s.scriptedStatus) return *s.scriptedStatus;
  return s.deviceRefused ? Status::Denied : Status::Authorized;
}

void CameraAuthorization::requestAccess(std::function<void(bool granted)> answer) {
  bool granted = false;
  {
    AuthorizationState& s = state();
    std::lock_guard lock(s.mutex);
    // With a script, the scripted answer decides. Without one, access is granted unless a device
    // refused.
    granted = s.scriptedStatus ? s.grantOnRequest : !s.deviceRefused;
    // Only a NotDetermined script is settled by the answer: scriptForTest(NotDetermined, false)
    // makes the request answer false and the status become Denied. A scripted Denied or Restricted
    // stays as it is.
    if (s.scriptedStatus && *s.scriptedStatus == Status::NotDetermined) {
      s.scriptedStatus = granted ? Status::Authorized : Status::Denied;
    }
  }
  // The answer runs after the lock is released, so it may call status without deadlocking.
  Dispatch::global([answer = std::move(answer), granted] { answer(granted); });
}

QString CameraAuthorization::usageDescription() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app) return QString();
  const QVariant text = app->property(kUsageDescriptionKey);
  return text.isValid() ? text.toString() : QString();
}

void CameraAuthorization::noteDeviceRefused() {
  AuthorizationState& s = state();
  std::lock_guard lock(s.mutex);
  s.deviceRefused = true;
}

void CameraAuthorization::scriptForTest(Status status, bool grantOnRequest) {
  AuthorizationState& s = state();
  std::lock_guard lock(s.mutex);
  s.scriptedStatus = status;
  s.grantOnRequest = grantOnRequest;
}

void CameraAuthorization::resetForTest() {
  AuthorizationState& s = state();
  std::lock_guard lock(s.mutex);
  s.deviceRefused = false;
  s.scriptedStatus.reset();
  s.grantOnRequest = true;
}
