/*
 * Tests the camera authorization status: it is authorized by default until a device refuses, a
 * scripted question settles it by its answer, and the usage text comes from an application
 * property.
 */
#include <QCoreApplication>
#include <QVariant>

#include <atomic>

#include "platform/camera/CameraAuthorization.h"
#include "platform/testing/UiHarness.h"

namespace {

using Status = CameraAuthorization::Status;

class CameraAuthorizationTest : public UiHarness {
 public:
  void TearDown() override {
    // The authorization state is static and outlives a test, so it is reset and the property
    // cleared after each one.
    CameraAuthorization::resetForTest();
    QCoreApplication::instance()->setProperty(CameraAuthorization::kUsageDescriptionKey, QVariant());
    UiHarness::TearDown();
  }

  // Requests access and waits for the answer; -1 when none came.
  int request() {
    // Stays -1 until the callback runs. It is atomic so the write is seen whichever thread the
    // callback runs on.
    std::atomic<int> answer{-1};
    CameraAuthorization::requestAccess([&](bool granted) { answer = granted ? 1 : 0; });
    runUntilIdle();
    return answer;
  }
};

TEST_F(CameraAuthorizationTest, AuthorizedUntilADeviceRefuses) {
  EXPECT_EQ(CameraAuthorization::status(), Status::Authorized);
  EXPECT_EQ(request(), 1);
  CameraAuthorization::noteDeviceRefused();
  EXPECT_EQ(CameraAuthorization::status(), Status::Denied);
  EXPECT_EQ(request(), 0);
}

TEST_F(CameraAuthorizationTest, ScriptedQuestionSettlesTheStatusByTheAnswer) {
  // Both answers are tried in one test; scriptForTest replaces the state left by the first round.
  for (const bool grant : {true, false}) {
    SCOPED_TRACE(grant);
    CameraAuthorization::scriptForTest(Status::NotDetermined, grant);
    EXPECT_EQ(CameraAuthorization::status(), Status::NotDetermined);
    EXPECT_EQ(request(), grant ? 1 : 0);
    EXPECT_EQ(CameraAuthorization::status(), grant ? Status::Authorized : Status::Denied);
  }
}

TEST_F(CameraAuthorizationTest, UsageTextIsTheHostsApplicationProperty) {
  EXPECT_TRUE(CameraAuthorization::usageDescription().isNull());
  QCoreApplication::instance()->setProperty(CameraAuthorization::kUsageDescriptionKey, "Scans your invoices");
  EXPECT_EQ(CameraAuthorization::usageDescription(), "Scans your invoices");
}

}  // namespace
