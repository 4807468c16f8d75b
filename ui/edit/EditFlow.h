// What the page-editing screens need of the flow container they run in: the flow's titles and bar-item
// styling, its scan configuration, the flow's two ends (each dismisses the container first), the
// photo-payment analysis, and the screens of other modules the edit screen pushes (scan screen in
// retake or add-page mode, cropping, arrangement). The navigation flow container implements it; a
// screen finds it as its navigation container (EditFlow::of). Main thread only.
#pragma once

class BaseScannerConfiguration;
class CropDelegate;
class InternalScanPageDelegate;
class PageArrangementDelegate;
class ProgressDialog;
class QAbstractButton;
class Screen;
class VelunoraButton;

class EditFlow {
 public:
  virtual ~EditFlow() = default;

  // The flow whose container holds screen, or null (the screens then trace and leave the flow alone).
  static EditFlow* of(const Screen* screen);

  // The screen's title from the text configuration, when present and not empty.
  virtual void setTitleOnDemand(Screen* screen) = 0;
  // Title, icon, tint and fonts of a navigation-bar item from a button configuration.
  virtual void configureBarButtonItem(QAbstractButton* item, const VelunoraButton* button, bool whiteOnIpad) = 0;
  // The flow's scan configuration.
  virtual BaseScannerConfiguration* scanConfig() const = 0;
  // Dismisses the container (animated), then tells the host the pages are ready (no payment data).
  virtual void dismissAndFinish() = 0;
  // Dismisses the container (animated), then tells the host the flow was cancelled.
  virtual void dismissAndCancel() = 0;
  // Called on a worker: analyses the pages in the core and ends the flow (no file, not an external
  // import), closing dialog; presenter shows the alerts.
  virtual void analyzePages(ProgressDialog* dialog, Screen* presenter) = 0;

  // New screens of other modules, or null where the flow has none (the tab then does nothing).
  virtual Screen* makeScanScreen(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate) = 0;
  virtual Screen* makeCroppingScreen(CropDelegate* delegate) = 0;
  virtual Screen* makeArrangementScreen(PageArrangementDelegate* delegate, bool isInConfirmationMode) = 0;
};
