/*
 * Implements the flow container. configure fixes the reporting mode and publishes the
 * configuration, and the bar is themed from that configuration or made translucent over the
 * camera. presentOnTop brings the container up over the host, cancelling an earlier flow first,
 * and finish and cancel report to the host once each, guarded by claimReport. analyzeFile loads a
 * file and runs the core's analysis on the global queue, then returns to the main queue through
 * handleAnalysis, which hands the result to a completion, the no-result screen or finish. Static
 * helpers set screen titles and bar items, and popScreen runs the edit screen's back handling
 * around the pop.
 */
#include "ui/shared/NavigationControllerVelunora.h"

#include <QFileInfo>
#include <QMetaObject>

#include <iostream>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/Document.h"
#include "ui/public/DocumentDataReader.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/ImageCodec.h"
#include "ui/shared/PDFRenderer.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ScreenClass.h"
#include "ui/shared/ViewControllerPhotoPaymentEmptyResult.h"
#include "ui/shared/VelunoraTitleLabel.h"

namespace {

constexpr int kNavigationTraceError = 3;
constexpr int kNavigationTraceWarning = 11;
constexpr double kDefaultBarFontSize = 17;
// Bits of the analysis score for a payee account or bank, an amount and a creditor id.
constexpr int kPaymentScoreBits = 1 | 2 | 4;

// Every trace line of this file goes to the current core with one of the two levels above.
void trace(int level, const std::string& text) { CoreApi::current().libWriteTrace(level, text); }

// The top-most screen presented in window's chain, or window itself.
QWidget* topMost(QWidget* window) {
  Screen* top = Presenter::topMostPresented(window);
  // With nothing presented, the window itself hosts the next presentation.
  return top ? static_cast<QWidget*>(top) : window;
}

// A window of the library's own, for a host that shows none: a phone-sized top-level window that goes
// with the container.
QWidget* ownWindow(QObject* container) {
  auto* window = new QWidget();
  window->setObjectName("velunoraWindow");
  window->resize(390, 844);
  // The window is deleted later once the container is destroyed, so the library's own window does
  // not outlive the flow.
  QObject::connect(container, &QObject::destroyed, window, &QObject::deleteLater);
  window->show();
  return window;
}

// A text counts only when it is non-empty, so a null QString does not count either.
bool counts(const QString& text) { return !text.isEmpty(); }

}  // namespace

NavigationControllerVelunora::NavigationControllerVelunora(Screen* root) : NavigationContainer(root) {
  setObjectName("navigationControllerVelunora");
  setModalPresentationStyle(PresentationStyle::FullScreen);
  CurrentValues::setPhotoPaymentMode(false);
}

NavigationControllerVelunora::~NavigationControllerVelunora() = default;

bool NavigationControllerVelunora::isPhotoPaymentFlow() const {
  // Once configure has run, the mode stored then wins. Before that, the module-wide mode is read
  // on each call, so a later change to it still shows.
  return m_photoPaymentMode.value_or(CurrentValues::isPhotoPaymentMode());
}

void NavigationControllerVelunora::configure() {
  if (!scanConfig) {
    // Without a configuration nothing is published and the reporting mode stays unfixed.
    trace(kNavigationTraceError, "NavigationControllerVelunora configure() no scan configuration");
    return;
  }
  // Fixing the mode here makes finish and cancel report through this mode's delegate, even if a
  // later flow changes the module-wide value.
  m_photoPaymentMode = CurrentValues::isPhotoPaymentMode();
  applyInterfaceStyle();
  CurrentValues::publish(scanConfig);
}

void NavigationControllerVelunora::applyInterfaceStyle() {
  hasDarkMode = Appearance::instance().isDark();
  // The configuration's dark-mode flag follows the container's, so colours resolved from it match
  // the current style.
  if (scanConfig) scanConfig->colorConfig()->hasDarkMode = hasDarkMode;
  // A style change always sets the opaque configured colours, even while the translucent look was
  // showing.
  updateBarAppearance(false);
}

void NavigationControllerVelunora::traitCollectionDidChange() {
  NavigationContainer::traitCollectionDidChange();
  applyInterfaceStyle();
}

void NavigationControllerVelunora::updateBarAppearance(bool transparent) {
  if (transparent) {
    // The alpha is qRound(76.5), which is 77.
    navigationBar()->setColors(QColor(0, 0, 0, qRound(0.3 * 255)), Qt::white);
    return;
  }
  // Falls back to the published colour configuration when scanConfig was never set or its owner
  // has deleted it, since the QPointer is then null.
  ColorConfiguration* colours = scanConfig ? scanConfig->colorConfig() : CurrentValues::currentColorConfiguration();
  navigationBar()->setColors(colours->colour(ColorConfiguration::Role::TopBarBackground),
                             colours->colour(ColorConfiguration::Role::TopBarForeground));
}

void NavigationControllerVelunora::presentOnTop() {
  QWidget* window = activeKeyWindow();
  if (!window) window = ownWindow(this);
  auto* earlier = qobject_cast<NavigationControllerVelunora*>(topMost(window));
  // Either no other flow container is on top or this one already is, so this container is
  // presented at once, animated.
  if (!earlier || earlier == this) {
    Presenter::present(topMost(window), this, true);
    return;
  }
  // An earlier flow is still on screen: it ends as cancelled before this one comes up.
  QPointer<NavigationControllerVelunora> self(this);
  // These are guarded pointers because the dismissal's completion may run after this container or
  // the window is gone; in that case nothing is presented.
  QPointer<QWidget> host(window);
  auto presentSelf = [self, host] {
    if (self && host) Presenter::present(topMost(host), self, true);
  };
  // The earlier flow is dismissed without animation and then cancelled with presentSelf as its
  // completion. Its host therefore hears of the cancel before this flow shows, and cancel runs
  // presentSelf even if that flow had already reported.
  Presenter::dismiss(earlier, false, [earlier = QPointer<NavigationControllerVelunora>(earlier), presentSelf] {
    if (earlier) {
      earlier->cancel(presentSelf);
    } else {
      // If the earlier container was deleted during its dismissal, this one is presented anyway.
      presentSelf();
    }
  });
}

bool NavigationControllerVelunora::claimReport(const char* operation) {
  if (m_reported) {
    trace(kNavigationTraceWarning, std::string("NavigationControllerVelunora ") + operation + "() flow already ended");
    return false;
  }
  // The flag is set before any delegate call, so a second report is refused, even one started from
  // within a delegate callback.
  m_reported = true;
  return true;
}

void NavigationControllerVelunora::finish(const QString& paymentData) {
  if (!claimReport("finish")) return;
  if (isPhotoPaymentFlow()) {
    if (!photoPaymentDelegate) {
      trace(kNavigationTraceWarning, "NavigationControllerVelunora finish() no photo payment delegate");
      // The report stays claimed without a delegate, so a later cancel reports nothing either.
      return;
    }
    // A null paymentData, which is the default, means the stored analysis JSON is sent. An empty
    // but non-null string is passed on as it is.
    photoPaymentDelegate->didFinishPhotoPayment(!paymentData.isNull() ? paymentData : analyzeResult);
    return;
  }
  if (!scanDelegate) {
    trace(kNavigationTraceWarning, "NavigationControllerVelunora finish() no scan delegate");
    return;
  }
  scanDelegate->didFinishScan(true);
}

void NavigationControllerVelunora::cancel(std::function<void()> completion) {
  if (claimReport("cancel")) {
    if (isPhotoPaymentFlow()) {
      // A cancelled photo payment is reported as a null string and a cancelled scan as false.
      if (photoPaymentDelegate) photoPaymentDelegate->didFinishPhotoPayment(QString());
    } else if (scanDelegate) {
      scanDelegate->didFinishScan(false);
    }
  }
  // Runs even after a refused report, so chained steps such as presentOnTop's presentation still
  // go on.
  if (completion) completion();
}

// For example, 6 (an amount and a creditor id) is usable, while 8 shares no bit with 7 and is not.
// -1 is refused by the sign test even though its low bits are all set.
bool NavigationControllerVelunora::isUsableScore(int score) { return score >= 0 && (score & kPaymentScoreBits) != 0; }

void NavigationControllerVelunora::analyzeFile(const QUrl& fileURL, ProgressDialog* progressDialog, Screen* presenter,
                                               bool fromExternalImport, std::function<void(bool)> completion) {
  QPointer<NavigationControllerVelunora> self(this);
  Dispatch::Context context(this);
  QPointer<ProgressDialog> dialog(progressDialog);
  QPointer<Screen> importer(presenter);
  // Closes the dialog once (at once when it is closed or gone) and goes on when it is.
  auto closeDialogThen = [dialog](std::function<void()> next) {
    if (dialog) {
      dialog->close(std::move(next));
    } else {
      next();
    }
  };
  // The alert for a file that is not imported, with its text made on the main thread.
  auto reportImportError = [=](std::function<QString()> message) {
    Dispatch::main(context, [=] {
      closeDialogThen([=] {
        if (self) self->showImportError(importer, fileURL, message(), fromExternalImport);
      });
    });
  };
  // Everything from loading through analysis runs on the global queue, and the lambda captures
  // only copies and guarded pointers.
  Dispatch::global([=] {
    CoreApi& core = CoreApi::current();
    // An empty URL skips loading, so the analysis covers whatever pages the core already holds.
    if (!fileURL.isEmpty()) {
      const bool pdf = Document::fileType(QFileInfo(fileURL.toLocalFile()).suffix()) == Document::FileKind::pdf;
      // Refused before any page is searched or read: the search alone would take minutes.
      if (pdf && PDFRenderer::isOverlong(fileURL)) {
        reportImportError([] { return Bundle::localizedFormat("ErrorPDFTooManyPages", PDFRenderer::kMaxPages); });
        return;
      }
      // A payment code in the PDF ends the flow at once with its payment data.
      if (const std::optional<QString> code = pdf ? PDFRenderer::detectGiroCode(fileURL) : std::nullopt) {
        Dispatch::main(context, [=] {
          closeDialogThen([=] {
            if (!self) return;
            Presenter::dismiss(self, true, [self, code] {
              if (self) self->finish(*code);
            });
          });
        });
        return;
      }
      // For example, a failing PDF always gets ErrorPDFImport, and an image that ImageCodec
      // reports as cut short gets ErrorDocumentDamaged. Any other failure gets
      // ErrorDocumentImport.
      if (!DocumentDataReader::loadFile(fileURL, std::nullopt)) {
        const char* message = pdf                                            ? "ErrorPDFImport"
                              : ImageCodec::isCutShort(fileURL.toLocalFile()) ? "ErrorDocumentDamaged"
                                                                             : "ErrorDocumentImport";
        reportImportError([message] { return Bundle::localizedString(message); });
        return;
      }
    }
    // When no JSON comes back the result counts as unusable and analyzeResult becomes null, so a
    // later finish hands the host a null string.
    const std::optional<std::string> json = core.libAnalyze();
    const bool usable = json && isUsableScore(core.libCheckAnalyzeResultValid(*json));
    const QString result = json ? QString::fromStdString(*json) : QString();
    Dispatch::main(context, [=] {
      self->analyzeResult = result;
      // analyzeResult is stored before the dialog closes, so it is already in place when
      // handleAnalysis or finish reads it.
      closeDialogThen([=] {
        if (self) self->handleAnalysis(usable, completion);
      });
    });
  });
}

void NavigationControllerVelunora::handleAnalysis(bool usable, std::function<void(bool)> completion) {
  if (completion) {
    // With a completion the caller decides what happens next. It receives true when nothing usable
    // was found, and the container neither dismisses nor finishes.
    completion(!usable);
    return;
  }
  auto* payment = qobject_cast<PhotoPaymentConfiguration*>(scanConfig.data());
  // The no-result screen is pushed only in a photo-payment configuration that has one. Otherwise
  // even an unusable result ends the flow with finish and the stored analyzeResult.
  if (!usable && payment && payment->emptyResultScreen()) {
    push(new ViewControllerPhotoPaymentEmptyResult(false), true);
    return;
  }
  QPointer<NavigationControllerVelunora> self(this);
  // The container is dismissed first and finish runs in the completion, the order finish expects.
  Presenter::dismiss(this, true, [self] {
    if (self) self->finish();
  });
}

void NavigationControllerVelunora::showImportError(Screen* presenter, const QUrl& fileURL, const QString& message,
                                                   bool fromExternalImport) {
  QPointer<NavigationControllerVelunora> self(this);
  AlertHandler::showError(
      presenter, message,
      "NavigationControllerVelunora analyzer loading file failed for url: " + fileURL.toString(), [self, fromExternalImport] {
        // After an external import there is nothing to stay on: the flow ends as cancelled.
        if (!fromExternalImport || !self) return;
        Presenter::dismiss(self, true, [self] {
          if (self) self->cancel();
        });
      });
}

void NavigationControllerVelunora::setTitleOnDemand(Screen* controller) {
  if (!controller) return;
  // A configured document title overrides every per-screen title.
  const TextConfiguration* texts = CurrentValues::currentTextConfiguration();
  QString text;
  bool setForIpad = false;
  if (counts(texts->textDocumentTitle)) {
    text = texts->textDocumentTitle;
  } else {
    // Screens are told apart by class name. An unknown screen is logged to standard output and
    // left without a title.
    const QString screen = screenClass(controller);
    if (screen == "ViewControllerScan") {
      text = texts->textTitleScanPage;
      // Only the scan screen's label gets the isIpad flag.
      setForIpad = CurrentValues::isIpad();
    } else if (screen == "ViewControllerEditImage") {
      text = texts->textTitleEditPage;
    } else if (screen == "ViewControllerFilter") {
      text = texts->textTitleFilterPage;
    } else if (screen == "ViewControllerPageCropping") {
      text = texts->textTitleCroppingPage;
    } else if (screen == "ViewControllerPageArrangement") {
      // The arrangement screen shows the confirmation title while its isInConfirmationMode
      // property is true.
      text = controller->property("isInConfirmationMode").toBool() ? texts->textTitleConfirmationPage
                                                                   : texts->textTitleArrangementPage;
    } else if (screen == "ViewControllerScanTips") {
      text = texts->textTitleScanTipsPage;
    } else if (screen == "ViewControllerPhotoPaymentEmptyResult") {
      auto* payment = qobject_cast<PhotoPaymentConfiguration*>(CurrentValues::currentScanConfiguration());
      if (payment && payment->emptyResultScreen()) text = payment->emptyResultScreen()->title;
    } else {
      std::cout << "setTitleOnDemand unsupported viewcontroller provided" << std::endl;
      return;
    }
  }
  // An empty title leaves the screen's title view unchanged.
  if (!counts(text)) return;
  auto* label = new VelunoraTitleLabel(setForIpad);
  label->setObjectName("titleLabel");
  label->setText(text);
  controller->setTitleView(label);
}

void NavigationControllerVelunora::configureBarButtonItem(BarButtonItem* item, const VelunoraButton* button,
                                                          bool whiteOnIpad) {
  if (!item || !button) return;
  item->setTitle(button->title);
  Image image;
  if (!button->icon.isNull()) {
    image = Helper::image(button->icon);
    // The size warning is given only for an icon that loaded.
    if (!image.isNull()) Helper::warnIconSize(image, button->icon);
  }
  item->setImage(image);
  if (whiteOnIpad && CurrentValues::isIpad()) {
    item->setTintColor(Qt::white);
  } else {
    item->setTintColor(CurrentValues::colour(ColorConfiguration::Role::TopBarForeground));
  }
  const QVariant configuredSize = CurrentValues::currentTextConfiguration()->textSizeTopToolbar;
  // An unset toolbar text size means 17 points, and a Done item gets the bold font.
  const double size = configuredSize.isValid() ? configuredSize.toDouble() : kDefaultBarFontSize;
  item->setFont(item->style() == BarButtonItem::Style::Done ? configuredBoldSystemFont(size) : configuredSystemFont(size));
}

NavigationControllerVelunora::Orientations NavigationControllerVelunora::supportedInterfaceOrientations() const {
  const QString top = topScreen() ? screenClass(topScreen()) : QString();
  // The crop and scan screens are locked to portrait. Any other top screen, or none at all, allows
  // every orientation but upside down.
  return top == "ViewControllerPageCropping" || top == "ViewControllerScan" ? Orientations::Portrait
                                                                              : Orientations::AllButUpsideDown;
}

bool NavigationControllerVelunora::popScreen(bool animated) {
  QPointer<Screen> top = topScreen();
  // This is measured before popping, since the top screen changes with the pop.
  const bool fromEdit = top && screenClass(top) == "ViewControllerEditImage";
  auto handleBack = [top] {
    // handleBackPress is invoked by name over a direct connection, so it runs synchronously and
    // does nothing once the screen is gone.
    if (top) QMetaObject::invokeMethod(top, "handleBackPress", Qt::DirectConnection);
  };
  bool popped = false;
  // A plain back, with no swipe starting, runs the edit screen's handling before the pop, while
  // that screen is still on top.
  if (fromEdit && !isInteractivePopStarting()) {
    handleBack();
    popped = NavigationContainer::popScreen(animated);
  } else {
    // Otherwise the pop starts first. For the edit screen, the handler runs right after a
    // non-interactive pop, or once a back swipe ends without being cancelled.
    popped = NavigationContainer::popScreen(animated);
    TransitionCoordinator* coordinator = transitionCoordinator();
    if (fromEdit && popped) {
      if (coordinator && coordinator->isInteractive()) {
        // A back swipe runs the back handling only when it is not cancelled.
        coordinator->notifyWhenInteractionChanges([handleBack](const TransitionContext& context) {
          runUnlessCancelled(context, handleBack);
        });
      } else {
        handleBack();
      }
    }
  }
  // The new top screen's title view is resized to fit its text.
  if (Screen* shown = topScreen(); shown && shown->titleView()) shown->titleView()->adjustSize();
  return popped;
}
