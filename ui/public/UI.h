// How a host starts the library's screen flows: a document scan and a photo payment. Each entry resets
// the core's page stack, builds the first screen (the camera, the edit screen with the given images, the
// photo picker, or the import of a file), wraps it in a flow container, publishes the configuration and
// presents the flow over whatever the host shows. The result reaches the host only through its
// delegate, exactly once per call. Call on the main thread.
#pragma once

#include <QObject>

#include <memory>

#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/PhotoPaymentDelegate.h"
#include "ui/public/ScanDelegate.h"
#include "ui/public/Source.h"

class UI : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit UI(QObject* parent = nullptr) : QObject(parent) {}

  // Sources 0 and 4 start the camera (with the introduction first when there is one), 1 the edit screen
  // with the configuration's images, 2 and 3 the photo picker (one photo, or any number).
  static void scanDocument(std::shared_ptr<ScanDelegate> scanDelegate, DocumentScannerConfiguration* scanConfig);
  // The camera, or the import of the configuration's externalURL.
  static void startPhotoPayment(std::shared_ptr<PhotoPaymentDelegate> delegate, PhotoPaymentConfiguration* config);
};
