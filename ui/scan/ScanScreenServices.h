// The pieces of other parts of the public layer the scan screen uses and that plug in here: the
// scan-tips screen, the edge-detection hint dialog and the photo and document pickers. The flow's
// start-up fills them in; tests fill in their own. Left empty, a piece does nothing (no screen is
// pushed, the camera starts without a hint, a picker counts as cancelled). Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
class ScanHintPopup;
class Screen;

class ScanScreenServices {
 public:
  enum class DocumentKind { Pdf, Xml };

  // A photo picker reports the files picked (empty: the user cancelled), or that it was swiped away.
  struct PhotoPickerCallbacks {
    std::function<void(Screen* picker, const QList<QUrl>& results)> didFinishPicking;
    std::function<void()> presentationControllerDidDismiss;
  };
  // A document picker reports the files picked as copies, or that the user cancelled.
  struct DocumentPickerCallbacks {
    std::function<void(Screen* picker, const QList<QUrl>& urls)> didPickDocuments;
    std::function<void(Screen* picker)> wasCancelled;
  };

  std::function<Screen*()> makeScanTipsScreen;
  // Shows the hint dialog over presenter; done runs when the user closed it.
  std::function<void(QWidget* presenter, ScanHintPopup* popup, std::function<void()> done)> showScanHint;
  // A picker screen, not yet presented (selection unlimited, images only).
  std::function<Screen*(PhotoPickerCallbacks callbacks)> makePhotoPicker;
  std::function<Screen*(DocumentKind kind, DocumentPickerCallbacks callbacks)> makeDocumentPicker;

  static ScanScreenServices& current();
};
