// The camera screen of every camera flow: the live preview with the detected page edges over it, a
// bottom bar (import and torch buttons, shutter, finish button with the page count) and bar items for
// closing, the capture mode and the scan tips. It takes photos on a tap or automatically once the page
// lies still, hands them to the batch worker, ends a photo payment at a QR payment code, and finishes by
// opening the edit screen, ending the flow or, opened by the edit screen to retake or add pages,
// returning to it.
//
// Threads: views, flags written by the user's actions and the flow's calls on the main thread; camera
// set-up, session start and stop, taking a photo and the wait for a running capture on the serial
// videoCaptureQueue; frames and photo callbacks on the camera's frame thread. Work handed to the main
// queue holds the screen weakly. The destructor stops the camera and lets the capture queue finish
// what it holds (at most a capture's bounded waits) before the screen's fields go.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/barcode/QrCodeReader.h"
#include "platform/camera/CameraBackend.h"
#include "platform/kit/Screen.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/scan/CalcClipingImageDelegate.h"
#include "ui/scan/InternalScanPageDelegate.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Toast.h"

class BadgeButton;
class FilePicker;
class ButtonImageAboveText;
class CameraDataOutputDelegate;
class PaddingLabel;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class NavigationControllerVelunora;
class ViewDetectionRect;
class ViewLiveCamera;

class ViewControllerScan : public Screen, public CalcClipingImageDelegate {
  Q_OBJECT
 public:
  static constexpr qint64 kBlockCaptureDelayMs = 2500;
  static constexpr qint64 kSettlePollMs = 50;
  static constexpr int kSettlePolls = 60;
  static constexpr int kCaptureWaitPolls = 100;
  static constexpr int kPreviewFadeMs = 300;
  static constexpr int kShutterFadeMs = 500;
  // The online page on camera permission, named in the missing-usage-text alert and trace.
  static constexpr const char* kCameraPermissionDocumentation =
      "https://velunora.dev/docs/camera-permission";

  // Makes the flows start with this screen (the scan factory of ScreenFactories); once at start-up.
  static void registerScanFactory();

  // delegate: the edit screen in retake or add-page mode (must outlive this screen), else null.
  ViewControllerScan(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate);
  ~ViewControllerScan() override;

  // CalcClipingImageDelegate, on the camera's frame thread (paymentCodeFound on any thread).
  void didCalcClipingImage() override;
  void paymentCodeFound(const QString& paymentJson, bool vibrate) override;

  // The actions of the controls and items.
  Q_INVOKABLE void takePhotoButtonTapped(QObject* sender);
  Q_INVOKABLE void toggleFlashButtonTapped(QObject* sender);
  Q_INVOKABLE void manualCaptureItemapped(QObject* sender);
  Q_INVOKABLE void finishButtonTapped(QObject* sender, bool afterImageImport);
  Q_INVOKABLE void importButtonTapped(QObject* sender);
  Q_INVOKABLE void cancelTapped(QObject* sender);
  Q_INVOKABLE void scanTipsItemTapped(QObject* sender);
  Q_INVOKABLE void appBecomeActive();

  // Takes a photo: sender present for a tap (which overrides the block), null for an automatic capture.
  void takePicture(QObject* sender);
  // Clears, starts or stops the edge overlay, on the main queue.
  void updateDetectionOverlay(bool reset, bool start, bool force);
  // Capturing becomes possible 2.5 s from now.
  void unblockCaptureLater();
  void startCameraSession();
  void showPreview();
  void setPreviewVisibility(qreal opacity, qreal alpha);
  void updatePageBadge(bool increment);
  // The frame delegate pauses and capturing is blocked while a picker or menu is up, and the reverse.
  void pauseCamera();
  void resumeCamera();

  // The scan screen is used upright only (a stored preference: a desktop window does not turn).
  Qt::ScreenOrientations supportedInterfaceOrientations() const { return Qt::PortraitOrientation; }

  bool isInRescanMode() const { return m_isInRescanMode; }
  bool isInAddPageMode() const { return m_isInAddPageMode; }
  bool blockTakePicture() const { return m_blockTakePicture; }
  bool captureInProgress() const { return m_captureInProgress; }
  bool cameraSetup() const { return m_cameraSetup; }
  bool isVisible() const { return m_isVisible; }
  CameraDataOutputDelegate* dataOutputDelegate() const { return m_dataOutputDelegate.get(); }
  ViewLiveCamera* liveView() const { return m_liveView; }
  ViewDetectionRect* rectView() const { return m_rectView; }
  QWidget* shutterView() const { return m_shutterView; }
  QWidget* buttonsContainerView() const { return m_buttonsContainerView; }
  QAbstractButton* takePhotoButton() const { return m_takePhotoButton; }
  ButtonImageAboveText* toggleFlashButton() const { return m_toggleFlashButton; }
  ButtonImageAboveText* importButton() const { return m_importButton; }
  BadgeButton* finishButton() const { return m_finishButton; }
  PaddingLabel* landscapeInfoLabel() const { return m_landscapeInfoLabel; }
  BarButtonItem* closeItem() const { return m_closeItem; }
  BarButtonItem* manualCaptureItem() const { return m_manualCaptureItem; }
  BarButtonItem* scanTipsItem() const { return m_scanTipsItem; }
  Toast* toast() const { return m_toast; }
  qreal previewOpacity() const;
  qreal rectViewAlpha() const;
  double minButtonLayoutHeight() const { return m_minButtonLayoutHeight; }

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void traitCollectionDidChange() override;

 private:
  // Construction and appearance.
  void setupNavigationItems();
  BarButtonItem* makeBarItem(const QString& identifier, void (ViewControllerScan::*action)(QObject*));
  void layoutBottomBar();
  void layoutViews();
  // Where the overlay's reference frame lies on the preview, for the frame it shows (a 3:4 frame before
  // the first).
  void mapReferenceFrameOntoPreview();
  void applyColors();
  void applyButtonConfiguration();
  void applyButtonTextSize();
  enum class CameraSetup { Ready, NoCamera, Refused };

  void checkCameraPermission();
  void prepareCamera();
  // On videoCaptureQueue: sets the camera up (cameraSetup on success); a failure is traced.
  CameraSetup setupLiveCameraStream();
  // "No camera was found" and how a desktop stands in for one, also on standard error; its OK ends the
  // flow as cancelled.
  void showNoCameraAlert();
  // Ends the flow as cancelled, then asks on the top-most screen about the settings page.
  void endFlowForRefusedAccess();
  void oneTimeHintCheck();
  bool isLandscapeOnIpad() const;
  void animatePreviewVisibility(qreal opacity, qreal alpha);
  void showMissingUsageDescriptionAlert();
  // The flow's container, when the screen runs in one.
  NavigationControllerVelunora* flow() const;
  // Dismisses the flow container (animated), then cancels the flow. Only the first call of a screen
  // does anything: the set-up failure's alert and its own dismissal both lead here.
  void dismissAndCancelFlow(std::function<void()> afterCancel = {});
  // Dismisses the flow container (animated), then finishes the flow with paymentData (null: none).
  // Shares the one-end rule of dismissAndCancelFlow.
  void dismissAndFinishFlow(const QString& paymentData);
  void presentAlert(Screen* alert);

  // Capture.
  void takePictureOnQueue(QObject* sender);
  // Waits on the capture queue while the camera adjusts; queues the focus hint the first time it waits.
  void waitForCameraToSettle();
  void showFocusHint();
  void playShutterEffect();
  void photoOutput(const cv::Mat& photo, const QString& error, qint64 captureId);
  void showCaptureErrorAlert();
  // Whether finishing abandoned that capture (its photo is dropped with a trace line).
  bool isAbandoned(qint64 captureId);

  // Finishing and imports.
  void waitForCaptureAndFinish(bool afterImageImport, QPointer<QObject> dialog);
  void finishAfterBatch(bool afterImageImport, QPointer<QObject> dialog);
  void navigateAfterFinish(bool afterImageImport);
  void showImportMenu(QWidget* sender);
  void showImagePicker();
  // contentType: the file extension of the one kind offered ("pdf", "xml").
  void showDocumentPicker(const QString& contentType);
  // Presents a picker; when it cannot be shown the camera resumes at once.
  void presentPicker(FilePicker* picker);
  void dismissPickerAndResume(Screen* picker);
  void handlePickedImages(Screen* picker, const QList<QUrl>& results);
  void handlePickedDocument(Screen* picker, const QList<QUrl>& urls);
  void importPickedImages(const QList<QUrl>& results);
  void showProgressAndAnalyze(const QUrl& fileURL, double delaySeconds);
  // The QR payment code in a frame or photo (GiroCode, only in photo payments that allow codes).
  static std::optional<QString> readPaymentCode(const cv::Mat& pixelBuffer,
                                                QrCodeReader::Passes passes = QrCodeReader::Passes::both);

  InternalScanPageDelegate* const m_internalScanPageDelegate;
  // The delegate as an object (the edit screen), to see when it is gone.
  const QPointer<QObject> m_delegateObject;
  const bool m_delegateIsObject;
  ViewLiveCamera* m_liveView;
  QWidget* m_shutterView;
  QGraphicsOpacityEffect* m_shutterEffect;
  ViewDetectionRect* m_rectView;
  QGraphicsOpacityEffect* m_rectEffect;
  QAbstractButton* m_takePhotoButton;
  ButtonImageAboveText* m_toggleFlashButton = nullptr;
  ButtonImageAboveText* m_importButton = nullptr;
  BadgeButton* m_finishButton = nullptr;
  QWidget* m_leftButtonsStackView;
  QHBoxLayout* m_leftButtonsLayout;
  QWidget* m_buttonsContainerView;
  PaddingLabel* m_landscapeInfoLabel;
  QPointer<BarButtonItem> m_closeItem;
  QPointer<BarButtonItem> m_manualCaptureItem;
  QPointer<BarButtonItem> m_scanTipsItem;
  QPointer<Toast> m_toast;
  QVariantAnimation m_previewFade;
  QVariantAnimation m_shutterFade;

  const double m_padding = 16;
  const double m_takePhotoButtonSize = 56;
  const double m_toggleFlashButtonMaxSize = 100;
  const double m_toggleFlashButtonMinSize = 56;
  const double m_finishButtonMaxWidth = 100;
  const double m_finishButtonMinWidth = 80;
  const double m_horizontalButtonSpacing = 8;
  const double m_minButtonLayoutHeight;
  const bool m_isInRescanMode;
  const bool m_isInAddPageMode;

  bool m_cameraUsageDescriptionMissing = false;
  bool m_needSetBlockTakePicture = false;
  bool m_flowEnding = false;  // a dismissal of the flow was started from here
  std::atomic<bool> m_closing{false};  // the screen is being destroyed
  std::atomic<bool> m_isVisible{false};
  std::atomic<bool> m_cameraSetup{false};
  std::atomic<bool> m_blockTakePicture{true};
  std::atomic<bool> m_captureInProgress{false};
  // The flow's setting the capture queue reads (taken on the main thread at each appearance, as the
  // configuration is a main-thread object).
  std::atomic<bool> m_multiPage{true};

  // Serialises the hand-over of QR payment codes from frames and photos; only the first goes on.
  std::mutex m_giroCodeLock;
  bool m_handedOver = false;  // guarded by m_giroCodeLock

  // The capture the photo callback belongs to; a capture that finishing stopped waiting for is
  // abandoned and its late photo dropped. Both on the capture queue and the frame thread.
  std::atomic<qint64> m_captureId{0};
  std::atomic<qint64> m_abandonedCaptureId{0};
  // Held while a photo is handed to the batch worker and while finishing decides to abandon a capture:
  // a photo is either in the batch worker's list before finishing waits for it, or dropped.
  std::mutex m_captureHandOverLock;

  std::shared_ptr<CameraBackend> m_camera;
  std::unique_ptr<CameraDataOutputDelegate> m_dataOutputDelegate;
  const QPointer<QObject> m_self;
  // Declared last: destroyed first, so queued tasks still find every field.
  std::unique_ptr<SerialQueue> m_videoCaptureQueue;
};
