// Camera access as the scan screen asks for it. A desktop has no per-application camera permission, so
// access counts as granted unless a device refused to open (EACCES or EPERM), and the host declares its
// reason for using the camera as the application property "NSCameraUsageDescription" (the sample host
// sets it). Tests script the status and the answer to a request to reach every branch. Any thread.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class CameraAuthorization {
 public:
  enum class Status { NotDetermined, Restricted, Denied, Authorized };

  static constexpr const char* kUsageDescriptionKey = "NSCameraUsageDescription";

  static Status status();
  // Asks for access; answer runs on a worker thread with whether it was granted.
  static void requestAccess(std::function<void(bool granted)> answer);
  // The host's camera-usage text; null when the host declares none.
  static QString usageDescription();
  // A camera device refused access: the status is Denied from now on.
  static void noteDeviceRefused();

  // Tests only: the status to report and the answer a request gets (as the user would give it); nothing
  // restores the production behaviour.
  static void scriptForTest(Status status, bool grantOnRequest);
  static void resetForTest();
};
