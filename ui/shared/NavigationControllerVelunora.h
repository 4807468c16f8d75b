// The container every screen flow runs in. It holds the host's delegate and the flow's configuration,
// publishes that configuration to the current values, themes its bar, presents itself over whatever the
// host shows and ends the flow: finish and cancel are the only places (besides the entry points) that
// call the host's delegates. A container reports once, through the delegate of the mode it was
// configured in, whatever a late second finish or cancel asks (those are traced). For photo payments it
// also analyses an imported file or the scanned pages and decides between the host and the no-result
// screen. The screens' title and bar-button helpers live here too. Main thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "platform/kit/NavigationContainer.h"
#include "ui/public/PhotoPaymentDelegate.h"
#include "ui/public/ScanDelegate.h"

class BarButtonItem;
class BaseScannerConfiguration;
class ProgressDialog;
class VelunoraButton;

class NavigationControllerVelunora : public NavigationContainer {
  Q_OBJECT
 public:
  enum class Orientations { Portrait, AllButUpsideDown };

  // Clears the fields and sets the module-wide photo-payment mode to false; a photo-payment entry sets
  // it again afterwards.
  explicit NavigationControllerVelunora(Screen* root);
  ~NavigationControllerVelunora() override;

  // The interface style was dark when last read.
  bool hasDarkMode = false;
  bool hideStatusBar = false;
  std::shared_ptr<ScanDelegate> scanDelegate;
  std::shared_ptr<PhotoPaymentDelegate> photoPaymentDelegate;
  // Owned by the host; a PhotoPaymentConfiguration in photo-payment flows.
  QPointer<BaseScannerConfiguration> scanConfig;
  // The last analysis JSON analyzeFile obtained; null when absent.
  QString analyzeResult;

  // Publishes scanConfig (and its colour, text and button configurations) with the interface style,
  // and fixes the mode this container reports in. Needs scanConfig.
  void configure();
  // Themes the bar: translucent black with white text over the camera image, else the configured
  // top-bar colours.
  void updateBarAppearance(bool transparent);
  // Presents this container over the top-most screen of the key window (its own window when the host
  // has none). An earlier flow container found there is dismissed without animation and cancelled first.
  void presentOnTop();
  // Tells the host the flow ended with a result: the payment text (else analyzeResult) in photo
  // payments, true in scans. Callers dismiss the container first.
  void finish(const QString& paymentData = QString());
  // Tells the host the flow was cancelled, then runs completion (also when the flow had already ended).
  void cancel(std::function<void()> completion = {});
  // The photo-payment analysis of fileURL (loaded first) or, for an empty URL, of the pages in the core.
  // Call it on the main thread after showing progressDialog; the loading and the analysis run on the
  // global queue and the result comes back on the main queue: the completion gets true when nothing
  // usable was found; without one an unusable result opens the no-result screen when configured, and
  // anything else ends the flow with finish.
  void analyzeFile(const QUrl& fileURL, ProgressDialog* progressDialog, Screen* presenter, bool fromExternalImport,
                   std::function<void(bool noResult)> completion = {});

  // A usable analysis score: not negative, with a payee account or bank (1), an amount (2) or a
  // creditor id (4).
  static bool isUsableScore(int score);
  // Puts a VelunoraTitleLabel with the screen's title (by its class) into its navigation item.
  static void setTitleOnDemand(Screen* controller);
  // Title, icon, tint and font of a bar item from a configured button.
  static void configureBarButtonItem(BarButtonItem* item, const VelunoraButton* button, bool whiteOnIpad);

  bool prefersStatusBarHidden() const { return hideStatusBar; }
  Orientations supportedInterfaceOrientations() const;
  // Whether finish or cancel has reported to the host.
  bool hasReported() const { return m_reported; }
  // The mode this container reports in.
  bool isPhotoPaymentFlow() const;

  // The edit screen's back handling runs first (or, for a back swipe, once it completes).
  bool popScreen(bool animated) override;

 protected:
  void traitCollectionDidChange() override;

 private:
  void applyInterfaceStyle();
  // False, with a trace line, when the flow has already reported.
  bool claimReport(const char* operation);
  // message: the alert's localized text.
  void showImportError(Screen* presenter, const QUrl& fileURL, const QString& message, bool fromExternalImport);
  // The result on the main queue: to the completion, the no-result screen or the host.
  void handleAnalysis(bool usable, std::function<void(bool)> completion);

  bool m_reported = false;
  std::optional<bool> m_photoPaymentMode;
};
