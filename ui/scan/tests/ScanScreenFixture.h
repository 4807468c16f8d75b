// What the scan-screen tests share: host delegates that record how the flow ended and a fixture that
// starts a scan flow in the real flow container on the real core with a scripted camera showing a
// steady page.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/camera/ScriptedCamera.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/scan/InternalScanPageDelegate.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/public/PhotoPaymentDelegate.h"
#include "ui/public/ScanDelegate.h"
#include "ui/shared/NavigationControllerVelunora.h"

class ViewControllerScan;
class Screen;

namespace scan_test {

// The host's delegates: how each flow ended. A finish with a payment text or without (a scan's true),
// and a cancel (a scan's false, a photo payment's absent text).
struct FlowRecord : public ScanDelegate, public PhotoPaymentDelegate {
  void didFinishScan(bool withResult) override;
  void didFinishPhotoPayment(const QString& withPaymentData) override;

  std::vector<QString> finishes;
  int cancels = 0;
};

// The edit screen as the scan screen sees it in retake and add-page mode.
class RecordingEditScreen : public Screen, public InternalScanPageDelegate {
 public:
  void didRescanPage() override { ++rescans; }
  void didAddPage() override { ++adds; }
  int rescans = 0;
  int adds = 0;
};

class ScanScreenTest : public LivePipelineTest {
 public:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Configures a flow container around root with config, reporting to record(), and presents it.
  void presentFlow(Screen* root, BaseScannerConfiguration* config, bool photoPayment);
  // Publishes config (a document scan unless given) and presents a flow around a new scan screen.
  ViewControllerScan* startFlow(BaseScannerConfiguration* config = nullptr, bool photoPayment = false);
  // Pushes a scan screen in retake or add-page mode over an edit screen in a new flow.
  ViewControllerScan* startFromEditScreen(bool rescan);
  // Moves the clock in steps of 10 ms, settling after each: the manual clock runs due timers but not the
  // main-queue work they post until its whole advance is over, so one long advance would skip the
  // overlay's refresh cycle and everything that follows from it.
  void advance(qint64 ms);
  // Advances in 10 ms steps until done() or limitMs; the time it took (limitMs + 1 when never).
  qint64 advanceUntil(const std::function<bool()>& done, qint64 limitMs);
  // Lets the batch worker drain and finishing run through (clock steps of 50 ms).
  void settleFinishing();

  ScriptedCamera& camera() { return *m_camera; }
  NavigationControllerVelunora* flow() const { return m_flow; }
  FlowRecord& record() { return m_record; }
  RecordingEditScreen* editScreen() const { return m_editScreen; }
  BaseScannerConfiguration* config() const { return m_config.get(); }

 private:
  std::shared_ptr<ScriptedCamera> m_camera;
  std::unique_ptr<BaseScannerConfiguration> m_config;
  FlowRecord m_record;
  QPointer<NavigationControllerVelunora> m_flow;
  QPointer<RecordingEditScreen> m_editScreen;
};

}  // namespace scan_test
