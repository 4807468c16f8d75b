// Plain screens under the class names of the screens other modules build, for the tests of the flow
// container and the entry points: the container tells screens apart by class name, and the entry
// points get their first screens from ScreenFactories, which these fill.
#pragma once

#include <QList>
#include <QUrl>

#include "platform/kit/Screen.h"

namespace stand_in {

class ViewControllerScan : public Screen {
  Q_OBJECT
 public:
  ViewControllerScan() { setObjectName("scanScreen"); }
};

class ViewControllerEditImage : public Screen {
  Q_OBJECT
 public:
  explicit ViewControllerEditImage(const QList<QUrl>& importedImages = {}) : importedImages(importedImages) {
    setObjectName("editScreen");
  }
  Q_INVOKABLE void handleBackPress() {
    if (backPresses) ++*backPresses;
  }

  QList<QUrl> importedImages;
  // Counts the back handling where the test can read it after the screen is gone.
  int* backPresses = nullptr;
};

class ViewControllerExternalImport : public Screen {
  Q_OBJECT
 public:
  explicit ViewControllerExternalImport(const QUrl& fileURL) : fileURL(fileURL) { setObjectName("externalImportScreen"); }
  QUrl fileURL;
};

class ViewControllerFilter : public Screen {
  Q_OBJECT
};

class ViewControllerPageCropping : public Screen {
  Q_OBJECT
};

class ViewControllerPageArrangement : public Screen {
  Q_OBJECT
  Q_PROPERTY(bool isInConfirmationMode MEMBER isInConfirmationMode)
 public:
  bool isInConfirmationMode = false;
};

class UnknownScreen : public Screen {
  Q_OBJECT
};

// Registers the stand-ins as the flows' first screens.
void registerFactories();

}  // namespace stand_in
