#include "ui/public/ScanHintPopup.h"

#include "ui/shared/Bundle.h"

ScanHintPopup::ScanHintPopup(QObject* parent)
    : QObject(parent),
      message(Bundle::localizedString("DocumentDetectionHintMessage")),
      closeButton(Bundle::localizedString("AllRight")),
      imageSource("HintEdgeDetection") {}
