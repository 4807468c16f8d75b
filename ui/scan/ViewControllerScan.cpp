/*
 * Runs the camera scan screen, which has a live preview, a corner overlay, a shutter-flash layer
 * and a bottom button bar. Camera set-up and start/stop calls run on a serial capture queue. Every
 * frame goes both to the preview and to the CameraDataOutputDelegate, which reports back through
 * this screen. viewDidLoad builds the views and checks permission, which leads to prepareCamera.
 * viewWillAppear resets the live pipeline's state, and viewWillDisappear and the destructor stop
 * the camera. Every path that ends the flow goes through dismissAndCancelFlow, so the flow is
 * dismissed and cancelled only once.
 */
#include "ui/scan/ViewControllerScan.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "platform/camera/CameraAuthorization.h"
#include "platform/camera/DefaultCamera.h"
#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/ButtonConfiguration.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/TextConfiguration.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/ViewDetectionRect.h"
#include "ui/scan/ViewLiveCamera.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/BadgeButton.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/PaddingLabel.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/Toast.h"

namespace {

// Size of the reference frame that detection coordinates are expressed in (3:4). It is also the
// assumed frame size until the camera reports a real one.
constexpr int kReferenceWidth = 312;
constexpr int kReferenceHeight = 416;

// The shutter: a round button showing its template image in its tint colour on its background.
class ShutterButton : public QAbstractButton {
 public:
  // The shutter draws itself in paintEvent. Its image and colours come later from layoutBottomBar,
  // applyButtonConfiguration and applyColors.
  ShutterButton() { setCursor(Qt::PointingHandCursor); }
  void setImage(const Image& image) {
    m_image = image;
    update();
  }
  void setColours(const QColor& background, const QColor& tint) {
    m_background = background;
    m_tint = tint;
    update();
  }
  QColor background() const { return m_background; }

 protected:
  // A pressed button paints its background 1.2 times darker. The 28-pixel icon is centred: on a
  // 56x56 button, rect().center() is (27,27) and icon.center() is (13,13), so the icon is drawn at
  // (14,14).
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? m_background.darker(120) : m_background);
    // A radius of 28 makes a 56-pixel button a full circle. A bigger square gets rounded corners
    // instead.
    painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    // With no image, only the background is drawn.
    if (m_image.isNull()) return;
    const QRect icon(QPoint(0, 0), QSize(28, 28));
    painter.drawImage(icon.translated(rect().center() - icon.center()), m_image.rendered(m_tint));
  }

 private:
  static constexpr int kCornerRadius = 28;
  Image m_image;
  QColor m_background;
  QColor m_tint;
};

// The colour is taken by value, so the caller's colour is left unchanged.
QColor withAlpha(QColor colour, qreal alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

// The Window role is painted only when autoFillBackground is set, so both calls are needed for the
// colour to show.
void setBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

void ViewControllerScan::registerScanFactory() {
  // The factory builds a top-level scan screen: not in rescan mode, not in add-page mode, and with
  // no delegate.
  ScreenFactories::setScan([] { return new ViewControllerScan(false, false, nullptr); });
  // A new flow starts without the batch errors of the last one.
  ScreenFactories::setBatchErrorReset([] { WorkerBatch::setErrorCount(0); });
}

// m_minButtonLayoutHeight is 88 plus the window's bottom safe-area inset, or just 88 when there is
// no active key window. For example, an inset of 34 gives 122. The two opacity effects are
// children of the views they fade, so those views own them.
ViewControllerScan::ViewControllerScan(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate)
    : m_internalScanPageDelegate(delegate),
      m_delegateObject(dynamic_cast<QObject*>(delegate)),
      m_delegateIsObject(m_delegateObject != nullptr),
      m_liveView(new ViewLiveCamera()),
      m_shutterView(new QWidget()),
      m_shutterEffect(new QGraphicsOpacityEffect(m_shutterView)),
      m_rectView(new ViewDetectionRect()),
      m_rectEffect(new QGraphicsOpacityEffect(m_rectView)),
      m_takePhotoButton(new ShutterButton()),
      m_leftButtonsStackView(new QWidget()),
      m_leftButtonsLayout(new QHBoxLayout(m_leftButtonsStackView)),
      m_buttonsContainerView(new QWidget()),
      m_landscapeInfoLabel(new PaddingLabel()),
      m_minButtonLayoutHeight((activeKeyWindow() ? DeviceTraits::safeAreaInsets().bottom() : 0) + 88),
      m_isInRescanMode(isInRescanMode),
      m_isInAddPageMode(isInAddPageMode),
      m_self(this),
      m_videoCaptureQueue(std::make_unique<SerialQueue>("Video Capture Queue")) {
  // readPaymentCode is static, so it converts directly to the delegate's reader function. The
  // delegate is held by a unique_ptr, so it is destroyed with the screen, after the destructor
  // body has stopped the frames.
  m_dataOutputDelegate = std::make_unique<CameraDataOutputDelegate>(this, &ViewControllerScan::readPaymentCode);
  m_shutterView->setObjectName("shutterView");
  m_shutterView->setGraphicsEffect(m_shutterEffect);
  m_shutterEffect->setOpacity(0);
  // Both overlay layers let mouse events through to the widgets below them.
  m_shutterView->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_rectView->setObjectName("rectView");
  m_rectView->setGraphicsEffect(m_rectEffect);
  m_rectView->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_buttonsContainerView->setObjectName("buttonsContainerView");
  m_leftButtonsStackView->setObjectName("leftButtonsStackView");
  m_leftButtonsLayout->setContentsMargins(0, 0, 0, 0);
  m_leftButtonsLayout->setSpacing(8);
  m_landscapeInfoLabel->setObjectName("landscapeInfoLabel");
  m_landscapeInfoLabel->setWordWrap(true);
  m_landscapeInfoLabel->setAlignment(Qt::AlignCenter);
  m_landscapeInfoLabel->setText(Bundle::localizedString("CameraLandscapeInfo"));
  QPalette labelPalette = m_landscapeInfoLabel->palette();
  labelPalette.setColor(QPalette::WindowText, Qt::white);
  m_landscapeInfoLabel->setPalette(labelPalette);
  setBackground(m_landscapeInfoLabel, Qt::black);
  // The label stays hidden until viewDidLayoutSubviews finds an iPad in landscape.
  m_landscapeInfoLabel->hide();
  m_previewFade.setDuration(kPreviewFadeMs);
  m_shutterFade.setDuration(kShutterFadeMs);
  connect(&m_shutterFade, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { m_shutterEffect->setOpacity(value.toReal()); });
  // The detection-to-preview mapping depends on the frame's size, so it is recomputed whenever the
  // camera reports a new size.
  connect(m_liveView, &CameraPreview::frameSizeChanged, this, &ViewControllerScan::mapReferenceFrameOntoPreview);
}

ViewControllerScan::~ViewControllerScan() {
  // Frames and photo callbacks reach the delegate and the preview: stop them before either goes, and
  // keep work still queued on the capture queue from starting the camera again.
  m_closing = true;
  if (m_camera) {
    // The frame handler is cleared before stop(), so no new frame reaches the delegate or the
    // preview while the camera stops.
    m_camera->setFrameHandler(nullptr);
    m_camera->stop();
  }
  m_videoCaptureQueue.reset();
}

NavigationControllerVelunora* ViewControllerScan::flow() const {
  return qobject_cast<NavigationControllerVelunora*>(navigationContainer());
}

// This runs on the camera's frame thread, with the pass chosen by the delegate's frame stream.
std::optional<QString> ViewControllerScan::readPaymentCode(const cv::Mat& pixelBuffer, QrCodeReader::Passes passes) {
  return GiroCode::analyze(pixelBuffer, passes);
}

void ViewControllerScan::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);
  setupNavigationItems();

  // The buttons must exist before layoutBottomBar puts them in the layout, and before the colour,
  // configuration and text-size steps style them. The permission check comes last because it can
  // start the camera.
  m_toggleFlashButton = new ButtonImageAboveText(false, QMargins(), Qt::white, Qt::white);
  m_toggleFlashButton->setText(Bundle::localizedString("Light"));
  m_toggleFlashButton->setObjectName("flashScanButton");
  m_toggleFlashButton->hide();  // until the camera says it has a torch
  m_importButton = new ButtonImageAboveText(false, QMargins(), Qt::white, Qt::white);
  m_importButton->setText(Bundle::localizedString("Import"));
  m_importButton->setObjectName("importScanButton");
  m_finishButton = new BadgeButton(true, QMargins(12, 12, 12, 12));
  m_finishButton->setObjectName("finishScanButton");

  // Each setParent puts the view on top of the ones before it. The stack, bottom to top, is:
  // preview, corner overlay, shutter flash, button bar, landscape label.
  for (QWidget* view : {static_cast<QWidget*>(m_liveView), static_cast<QWidget*>(m_rectView), m_shutterView,
                        m_buttonsContainerView, static_cast<QWidget*>(m_landscapeInfoLabel)}) {
    view->setParent(this);
    view->show();
  }
  // The loop showed the label along with the rest, so it is hidden again.
  m_landscapeInfoLabel->hide();
  m_takePhotoButton->setParent(m_buttonsContainerView);
  m_leftButtonsStackView->setParent(m_buttonsContainerView);
  m_finishButton->setParent(m_buttonsContainerView);

  layoutBottomBar();
  applyColors();
  applyButtonConfiguration();
  applyButtonTextSize();
  checkCameraPermission();
}

void ViewControllerScan::checkCameraPermission() {
  // With no usage description, the camera is never prepared. The alert waits for viewDidAppear,
  // which clears the flag so the alert appears only once.
  if (CameraAuthorization::usageDescription().isNull()) {
    m_cameraUsageDescriptionMissing = true;
    return;
  }
  if (CameraAuthorization::status() == CameraAuthorization::Status::Authorized) {
    prepareCamera();
    return;
  }
  // The answer can arrive off the main thread, so it is passed to the main queue and dropped once
  // the screen is gone.
  CameraAuthorization::requestAccess([self = m_self, this](bool granted) {
    Dispatch::main(self, [this, granted] {
      if (!granted) {
        endFlowForRefusedAccess();
        return;
      }
      prepareCamera();
      if (m_isVisible) {
        // This is queued after prepareCamera's set-up on the same serial queue, so the hint check
        // runs once set-up has finished. It covers the case where viewWillAppear's own check
        // already ran before the camera was set up.
        m_videoCaptureQueue->async([self = m_self, this] {
          if (self) oneTimeHintCheck();
        });
      }
    });
  });
}

void ViewControllerScan::endFlowForRefusedAccess() {
  // The question is asked only after the flow has been dismissed and cancelled. It appears over
  // the topmost presented screen, or over the key window when nothing is presented.
  dismissAndCancelFlow([] {
    QWidget* window = activeKeyWindow();
    Screen* top = Presenter::topMostPresented(window);
    AlertHandler::showQuestion(top ? top : window, Bundle::localizedString("ErrorNoCameraPermission"),
                               [](bool openSettings) {
                                 // A desktop has no settings page for an application's camera access.
                                 if (openSettings) {
                                   CoreApi::current().libWriteTrace(
                                       3, "ViewControllerScan no settings page for the camera permission");
                                 }
                               });
  });
}

void ViewControllerScan::layoutBottomBar() {
  m_takePhotoButton->setObjectName("takePhotoButton");
  static_cast<ShutterButton*>(m_takePhotoButton)->setImage(Helper::templateImage("camera"));
  m_leftButtonsLayout->addWidget(m_importButton);
  m_leftButtonsLayout->addWidget(m_toggleFlashButton);
  // The import button shows only when a scan configuration exists, its source is 4, and the screen
  // is not in rescan mode.
  const bool importShown = CurrentValues::currentScanConfiguration() &&
                           CurrentValues::currentScanConfiguration()->source == 4 && !m_isInRescanMode;
  m_importButton->setVisible(importShown);
  // This is the initial state only; updatePageBadge later sets visibility from the page count.
  m_finishButton->setVisible(m_isInAddPageMode);
}

void ViewControllerScan::layoutViews() {
  const QMargins safe = DeviceTraits::safeAreaInsets();
  const QWidget* top = window();
  // The screen can sit below a bar inside its window, so the window's top inset is reduced by the
  // screen's offset. For example, an inset of 47 with the screen at y 91 gives a safeTop of 0.
  const int yInWindow = top ? mapTo(top, QPoint(0, 0)).y() : 0;
  // The part of the window's safe area that overlaps this screen.
  const int safeTop = std::max(0, safe.top() - yInWindow);
  const int safeLeft = safe.left();
  const int safeWidth = std::max(0, width() - safe.left() - safe.right());
  const int barHeight = qRound(m_minButtonLayoutHeight);
  QRect live;
  QRect bar;
  CameraPreview::Gravity gravity = CameraPreview::Gravity::AspectFill;
  if (DeviceTraits::isPad()) {
    // On iPad the preview fills the full height and the bar overlaps its bottom. applyColors gives
    // the bar a translucent background there.
    live = QRect(safeLeft, 0, safeWidth, height());
    bar = QRect(0, height() - barHeight, width(), barHeight);
  } else if (const int phoneHeight = qRound(safeWidth * 4.0 / 3.0); safeTop + phoneHeight + barHeight <= height()) {
    live = QRect(safeLeft, safeTop, safeWidth, phoneHeight);
    bar = QRect(0, live.bottom() + 1, width(), height() - live.bottom() - 1);
  } else {
    // A window too short for a 3:4 preview of its width (a desktop window, a phone-sized one less its
    // title bar): the bar keeps its height at the bottom and the whole picture fits above it.
    bar = QRect(0, std::max(0, height() - barHeight), width(), std::min(barHeight, height()));
    live = QRect(safeLeft, safeTop, safeWidth, std::max(0, bar.top() - safeTop));
    gravity = CameraPreview::Gravity::AspectFit;
  }
  m_liveView->setGravity(gravity);
  m_liveView->setGeometry(live);
  m_rectView->setGeometry(live);
  m_shutterView->setGeometry(live);
  m_buttonsContainerView->setGeometry(bar);

  const int side = qRound(m_takePhotoButtonSize);
  // The shutter is centred in the bar. The left stack runs from x 0 to the shutter's left edge
  // less the spacing, and is centred on the shutter vertically.
  const QRect shutter((bar.width() - side) / 2, (bar.height() - side) / 2, side, side);
  m_takePhotoButton->setGeometry(shutter);
  const int stackHeight = qRound(m_toggleFlashButtonMinSize);
  const int stackRight = shutter.left() - qRound(m_horizontalButtonSpacing);
  m_leftButtonsStackView->setGeometry(0, shutter.center().y() - stackHeight / 2, std::max(0, stackRight),
                                      stackHeight);
  // Preferred 56 right of the shutter; pushed left to keep 16 from the edge, never closer than 8.
  const int finishWidth = std::clamp(m_finishButton->sizeHint().width(), qRound(m_finishButtonMinWidth),
                                     qRound(m_finishButtonMaxWidth));
  const int finishHeight = std::max(m_finishButton->sizeHint().height(), 1);
  // Example with an 80-wide finish button and a 56 shutter. In a bar 390 wide, the shutter spans
  // 167–222, so finishLeft is 279 and the edge limit of 294 does not apply. In a bar 320 wide, the
  // shutter spans 132–187, so 244 is pulled back to 224, which is still above the floor of 196.
  int finishLeft = shutter.right() + 1 + qRound(m_takePhotoButtonSize);
  finishLeft = std::min(finishLeft, bar.width() - 16 - finishWidth);
  finishLeft = std::max(finishLeft, shutter.right() + 1 + 8);
  m_finishButton->setGeometry(finishLeft, shutter.center().y() - finishHeight / 2, finishWidth, finishHeight);

  // As wide as its text needs, up to the screen's width less a margin; as tall as that width needs.
  const int labelMaxWidth = std::max(0, width() - 32);
  const QFontMetrics metrics(m_landscapeInfoLabel->font());
  // Example: a text advance of 300 on a 320-wide screen gives 317, which is capped at 288. The
  // text then wraps and heightForWidth returns a taller label.
  const int textWidth = metrics.horizontalAdvance(m_landscapeInfoLabel->text()) + 16 + 1;
  const int labelWidth = std::min(textWidth, labelMaxWidth);
  QRect label(0, 0, labelWidth, std::min(m_landscapeInfoLabel->heightForWidth(labelWidth), height()));
  label.moveCenter(rect().center());
  m_landscapeInfoLabel->setGeometry(label);
}

void ViewControllerScan::setupNavigationItems() {
  ButtonConfiguration* buttons = CurrentValues::currentButtonConfiguration();
  // Only a top-level screen gets a close item. Rescan and add-page screens leave the left bar
  // items unset.
  if (!m_isInRescanMode && !m_isInAddPageMode) {
    m_closeItem = makeBarItem("closeScanButton", &ViewControllerScan::cancelTapped);
    NavigationControllerVelunora::configureBarButtonItem(m_closeItem, buttons->buttonScanCancel(), true);
    setLeftBarItems({m_closeItem.data()});
  }
  NavigationControllerVelunora* f = flow();
  // The flow's configuration is preferred. The current scan configuration is used only when no
  // flow container is found.
  const BaseScannerConfiguration* config = f ? f->scanConfig.data() : CurrentValues::currentScanConfiguration();
  QList<QWidget*> right;
  if (config && config->scanTips()) {
    m_scanTipsItem = makeBarItem("scanTipsToolbarItem", &ViewControllerScan::scanTipsItemTapped);
    NavigationControllerVelunora::configureBarButtonItem(m_scanTipsItem, config->scanTips()->toolbarItem(), true);
    right.append(m_scanTipsItem);
  }
  if (config && config->allowCaptureModeSetting) {
    m_manualCaptureItem = makeBarItem("captureModeScanButton", &ViewControllerScan::manualCaptureItemapped);
    // The capture-mode item's look is chosen from the device setting once, when the items are
    // built.
    NavigationControllerVelunora::configureBarButtonItem(
        m_manualCaptureItem,
        DeviceConfigBridge::shared().bAutomatischAusloesen ? buttons->buttonScanAutoCaptureOn()
                                                            : buttons->buttonScanAutoCaptureOff(),
        true);
    right.append(m_manualCaptureItem);
  }
  setRightBarItems(right);
}

// The item is passed to the action as its argument, so one handler signature serves every bar
// item.
BarButtonItem* ViewControllerScan::makeBarItem(const QString& identifier, void (ViewControllerScan::*action)(QObject*)) {
  auto* item = new BarButtonItem(BarButtonItem::Style::Plain, this);
  item->setObjectName(identifier);
  item->hide();  // shown by the bar that borrows it
  // The lambda captures this and is connected with this as context, so it stops firing once the
  // screen is destroyed.
  connect(item, &QToolButton::clicked, this, [this, item, action] { (this->*action)(item); });
  return item;
}

void ViewControllerScan::applyColors() {
  using Role = ColorConfiguration::Role;
  for (QWidget* view : {m_shutterView, static_cast<QWidget*>(m_liveView), static_cast<QWidget*>(this)}) {
    setBackground(view, Qt::black);
  }
  // On iPad, the bar foreground and bar items are always white and the bar is black at 0.3 alpha,
  // so the preview shows through where the bar overlaps it.
  const bool pad = CurrentValues::isIpad();
  const QColor foreground = pad ? QColor(Qt::white) : CurrentValues::colour(Role::ScanButtonsForeground);
  setBackground(m_buttonsContainerView,
                pad ? withAlpha(Qt::black, 0.3) : CurrentValues::colour(Role::ScanButtonsLayoutBackground));
  for (ButtonImageAboveText* button : {m_toggleFlashButton, m_importButton, static_cast<ButtonImageAboveText*>(m_finishButton)}) {
    button->colorTint = foreground;
    button->applyTintColor();
  }
  const QColor itemTint = pad ? QColor(Qt::white) : CurrentValues::colour(Role::TopBarForeground);
  // The bar items are created only for some configurations, so each QPointer may be null.
  for (BarButtonItem* item : {m_closeItem.data(), m_manualCaptureItem.data(), m_scanTipsItem.data()}) {
    if (item) item->setTintColor(itemTint);
  }
  if (pad) {
    if (NavigationControllerVelunora* f = flow()) f->updateBarAppearance(true);
  }
  m_toggleFlashButton->colorSelected = CurrentValues::colour(Role::Secondary);
  static_cast<ShutterButton*>(m_takePhotoButton)
      ->setColours(CurrentValues::colour(Role::Secondary), CurrentValues::colour(Role::OnSecondary));
  m_rectView->setPolygonColor(CurrentValues::colour(Role::ScanPolygon));
}

void ViewControllerScan::traitCollectionDidChange() {
  // The colour roles resolve against the current style, so every colour is applied again when it
  // changes.
  applyColors();
  m_rectView->traitCollectionDidChange();
}

void ViewControllerScan::applyButtonConfiguration() {
  ButtonConfiguration* buttons = CurrentValues::currentButtonConfiguration();
  // A button missing from the configuration keeps the text and icon it already has.
  auto apply = [](ButtonImageAboveText* target, VelunoraButton* button) {
    if (!button) return;
    target->setText(button->title);
    target->setIcon(button->icon);
  };
  apply(m_toggleFlashButton, buttons->buttonScanTorch());
  apply(m_importButton, buttons->buttonScanImport());
  apply(m_finishButton, buttons->buttonScanFinish());
  // The camera template set in layoutBottomBar is replaced only when the configured capture button
  // has a non-empty icon.
  if (VelunoraButton* capture = buttons->buttonScanCapture(); capture && !capture->icon.isEmpty()) {
    static_cast<ShutterButton*>(m_takePhotoButton)->setImage(Helper::templateImageWithFallback(capture->icon));
  }
}

void ViewControllerScan::applyButtonTextSize() {
  const QVariant size = CurrentValues::currentTextConfiguration()->textSizeScanButtons;
  // Without a configured size, the buttons keep their default fonts and wrapping.
  if (!size.isValid()) return;
  const QFont font = configuredSystemFont(size.toDouble());
  for (ButtonImageAboveText* button : {m_toggleFlashButton, m_importButton, static_cast<ButtonImageAboveText*>(m_finishButton)}) {
    button->label()->setFont(font);
    button->label()->setWordWrap(false);
  }
}

void ViewControllerScan::updatePageBadge(bool increment) {
  // Incrementing adds 1 to the shown badge without asking the core (an empty badge becomes 1).
  // Otherwise the count is read from the core's page stack.
  const int64_t count = increment ? m_finishButton->badge.value_or(0) + 1 : CoreApi::current().libNPages();
  m_finishButton->badge = count;
  m_finishButton->updateBadge(QString::number(count));
  // The finish button hides at a count of 0 and is always hidden in rescan mode.
  m_finishButton->setVisible(count != 0 && !m_isInRescanMode);
}

void ViewControllerScan::prepareCamera() {
  // The buttons are connected only here, so before camera access is granted, tapping them does
  // nothing.
  connect(m_takePhotoButton, &QAbstractButton::clicked, this, [this] { takePhotoButtonTapped(m_takePhotoButton); });
  connect(m_toggleFlashButton, &QAbstractButton::clicked, this, [this] { toggleFlashButtonTapped(m_toggleFlashButton); });
  connect(m_importButton, &QAbstractButton::clicked, this, [this] { importButtonTapped(m_importButton); });
  connect(m_finishButton, &QAbstractButton::clicked, this, [this] { finishButtonTapped(m_finishButton, false); });

  m_camera = DefaultCamera::make();
  // The handler captures the preview and delegate pointers, not the screen, and runs on the
  // camera's frame thread. The preview gets every frame, even frames the delegate's gate drops.
  m_camera->setFrameHandler([liveView = m_liveView, delegate = m_dataOutputDelegate.get()](const cv::Mat& frame) {
    liveView->setFrame(frame);
    delegate->captureOutput(frame);
  });
  // Set-up runs on the serial capture queue, off the main thread. Its outcome is shown on the main
  // queue, only while the screen exists.
  m_videoCaptureQueue->async([self = m_self, this] {
    if (!self) return;
    switch (setupLiveCameraStream()) {
      case CameraSetup::Ready:
        break;
      case CameraSetup::NoCamera:
        // The alert's OK ends the flow: one dismissal and one cancel.
        Dispatch::main(self, [this] { showNoCameraAlert(); });
        break;
      case CameraSetup::Refused:
        Dispatch::main(self, [this] { endFlowForRefusedAccess(); });
        break;
    }
  });
}

// Runs on the capture queue. On success it sets m_cameraSetup, which viewWillAppear's hint check
// and startCameraSession read. The flash button's visibility is decided on the main queue.
ViewControllerScan::CameraSetup ViewControllerScan::setupLiveCameraStream() {
  QString error;
  switch (m_camera->setUp(&error)) {
    case CameraBackend::SetupResult::Ready:
      m_cameraSetup = true;
      Dispatch::main(m_self, [this] { m_toggleFlashButton->setVisible(m_camera->hasTorch()); });
      return CameraSetup::Ready;
    case CameraBackend::SetupResult::AccessDenied:
      CameraAuthorization::noteDeviceRefused();
      CoreApi::current().libWriteTrace(3, "ViewControllerScan setupLiveCameraStream camera access refused: " +
                                              error.toStdString());
      return CameraSetup::Refused;
    case CameraBackend::SetupResult::NoDevice:
      // NoDevice falls through to the shared trace and the NoCamera result.
      break;
  }
  CoreApi::current().libWriteTrace(3, "ViewControllerScan setupLiveCameraStream captureDevice is null on simulator");
  return CameraSetup::NoCamera;
}

void ViewControllerScan::showNoCameraAlert() {
  const QString message = Bundle::localizedString("ErrorNoCamera");
  // Also where a desktop user who started the program from a terminal reads it.
  qWarning().noquote() << message;
  // Tapping OK ends the flow.
  auto* alert = new AlertView(Bundle::localizedString("Error"), message, AlertView::Style::Alert);
  alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction",
                   [this] { dismissAndCancelFlow(); });
  presentAlert(alert);
}

void ViewControllerScan::presentAlert(Screen* alert) {
  // Parenting the alert to the screen means it is deleted along with the screen if it is never
  // shown. Presentation waits for a later turn of the main queue.
  alert->setParent(this);
  alert->hide();
  Dispatch::main(m_self, [this, alert = QPointer<Screen>(alert)] {
    if (!alert) return;
    // A failed presentation deletes the alert. The QPointer skips an alert that was already
    // destroyed.
    if (!present(alert, true)) alert->deleteLater();
  });
}

void ViewControllerScan::dismissAndCancelFlow(std::function<void()> afterCancel) {
  NavigationControllerVelunora* f = flow();
  // The flag makes every later call a no-op, whether it comes from a second alert or from the
  // refused-access path, so the flow ends once.
  if (m_flowEnding || !f) return;
  m_flowEnding = true;
  f->dismiss(true, [container = QPointer<NavigationControllerVelunora>(f), afterCancel = std::move(afterCancel)] {
    // The cancel runs in the dismissal's completion, only if the container still exists, and
    // afterCancel is passed to it to run.
    if (container) container->cancel(afterCancel);
  });
}

void ViewControllerScan::viewWillAppear(bool) {
  // This connection is removed in viewWillDisappear, so activation is handled only while the
  // screen is shown.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) appBecomeActive();
  });
  if (NavigationControllerVelunora* f = flow()) {
    f->hideStatusBar = true;
    f->updateBarAppearance(CurrentValues::isIpad());
  }
  // Set on each disappearance, so after reappearing, capture is blocked until unblockCaptureLater
  // releases it.
  if (m_needSetBlockTakePicture) {
    m_blockTakePicture = true;
    unblockCaptureLater();
  }
  // Resetting progress, the optimizer and the quadrilateral stops corners from the previous visit
  // being drawn or reused.
  LivePipeline::captureProgress = 0;
  ImageManager::cutRauteOptimizer().reset();
  ImageManager::setCutRaute(CutRaute());
  m_toggleFlashButton->setSelectedColors(false);
  // Multi-page is on when there is no scan configuration.
  m_multiPage = !CurrentValues::currentScanConfiguration() || CurrentValues::currentScanConfiguration()->multiPage;
  m_isVisible = true;
  m_videoCaptureQueue->async([self = m_self, this] {
    // Skipped until the camera has been set up. The permission callback queues its own check for
    // that case.
    if (self && m_cameraSetup) oneTimeHintCheck();
  });
}

void ViewControllerScan::startCameraSession() {
  if (!m_cameraSetup) return;
  m_videoCaptureQueue->async([self = m_self, this] {
    // m_closing stops a start still queued from running once the destructor has begun.
    if (!self || m_closing) return;
    m_camera->start();
    Dispatch::main(self, [this] {
      showPreview();
      unblockCaptureLater();
    });
  });
}

bool ViewControllerScan::isLandscapeOnIpad() const {
  if (!CurrentValues::isIpad()) return false;
  const QWidget* scene = window() ? window() : activeKeyWindow();
  // Any orientation other than portrait counts as landscape, but only on iPad.
  return scene && DeviceTraits::orientation(scene) != InterfaceOrientation::Portrait;
}

void ViewControllerScan::showPreview() {
  // Showing is skipped in iPad landscape, where the preview stays faded out behind the info label.
  if (isLandscapeOnIpad()) return;
  animatePreviewVisibility(1, 1);
}

void ViewControllerScan::setPreviewVisibility(qreal opacity, qreal alpha) {
  m_liveView->setFrameOpacity(opacity);
  m_rectEffect->setOpacity(alpha);
}

qreal ViewControllerScan::previewOpacity() const { return m_liveView->frameOpacity(); }
qreal ViewControllerScan::rectViewAlpha() const { return m_rectEffect->opacity(); }

void ViewControllerScan::animatePreviewVisibility(qreal opacity, qreal alpha) {
  // The previous fade is stopped and its lambda disconnected, so two fades never drive the same
  // values at once.
  m_previewFade.stop();
  m_previewFade.disconnect(this);
  const qreal fromOpacity = previewOpacity();
  const qreal fromAlpha = rectViewAlpha();
  // A fade to values already in place starts no animation.
  if (fromOpacity == opacity && fromAlpha == alpha) return;
  m_previewFade.setStartValue(0.0);
  m_previewFade.setEndValue(1.0);
  connect(&m_previewFade, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
    const qreal t = value.toReal();
    // The fade runs from the current values, so an interrupted fade carries on from where it
    // stopped. For example, opacity 0.4 toward 1 reaches 0.7 at t = 0.5.
    setPreviewVisibility(fromOpacity + (opacity - fromOpacity) * t, fromAlpha + (alpha - fromAlpha) * t);
  });
  m_previewFade.start();
}

void ViewControllerScan::viewDidLayoutSubviews() {
  layoutViews();
  if (isLandscapeOnIpad()) {
    animatePreviewVisibility(0, 0);
    m_landscapeInfoLabel->show();
    m_landscapeInfoLabel->raise();
    // Pausing the delegate makes it ignore frames while the preview is hidden in iPad landscape.
    m_dataOutputDelegate->paused = true;
  } else {
    showPreview();
    m_landscapeInfoLabel->hide();
    m_dataOutputDelegate->paused = false;
  }
  // Layout can move or resize the preview, so the mapping is computed again.
  mapReferenceFrameOntoPreview();
}

void ViewControllerScan::mapReferenceFrameOntoPreview() {
  // The detection stretches the whole upright frame onto its reference frame, whatever the frame's shape,
  // so the reference frame covers exactly the rectangle the preview paints the frame into.
  QSize frame = m_liveView->frameSize();
  // Example: with no frame yet, 312x416 is assumed. A painted rectangle of 390x520 at (0,47) then
  // gives scales of 1.25 and 1.25 with an offset of (0,47).
  if (frame.isEmpty()) frame = QSize(kReferenceWidth, kReferenceHeight);
  const QRectF painted = m_liveView->frameRect(frame);
  LivePipeline::setPreviewMapping(
      {painted.width() / kReferenceWidth, painted.height() / kReferenceHeight, painted.topLeft()});
}

void ViewControllerScan::viewDidAppear(bool) {
  // The badge is set from the core's page count on each appearance.
  updatePageBadge(false);
  if (m_cameraUsageDescriptionMissing) {
    m_cameraUsageDescriptionMissing = false;
    showMissingUsageDescriptionAlert();
  }
}

void ViewControllerScan::showMissingUsageDescriptionAlert() {
  const QString address = kCameraPermissionDocumentation;
  CoreApi::current().libWriteTrace(
      3, "ViewControllerScan NSCameraUsageDescription is missing in the Info.plist of the app, see " +
             address.toStdString());
  auto* alert = new AlertView(Bundle::localizedString("Error"),
                              "NSCameraUsageDescription is missing in the Info.plist of your app. Add it to be able "
                              "to scan documents.",
                              AlertView::Style::Alert);
  const QUrl url(address);
  // The documentation action is offered only when the address parses as a valid URL. Both actions
  // end the flow; the link does so after the URL has been opened.
  if (url.isValid()) {
    alert->addAction("Open documentation", AlertView::ActionStyle::Default, "errorLinkAction", [this, url] {
      AlertHandler::openURL(url, [this] { dismissAndCancelFlow(); });
    });
  }
  alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction",
                   [this] { dismissAndCancelFlow(); });
  presentAlert(alert);
}

void ViewControllerScan::viewWillDisappear(bool) {
  disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
  if (NavigationControllerVelunora* f = flow()) {
    f->hideStatusBar = false;
    f->updateBarAppearance(false);
  }
  m_isVisible = false;
  // The next appearance blocks capture until unblockCaptureLater releases it.
  m_needSetBlockTakePicture = true;
  animatePreviewVisibility(0, 0);
  // The stop is queued behind any pending start on the same serial queue, and skipped when the
  // camera is not running.
  m_videoCaptureQueue->async([self = m_self, this] {
    if (self && m_camera && m_camera->isRunning()) m_camera->stop();
  });
}

// Only the flash button's selected look is reset here.
void ViewControllerScan::appBecomeActive() { m_toggleFlashButton->setSelectedColors(false); }
