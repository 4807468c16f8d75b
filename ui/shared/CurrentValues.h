// The module-wide values the screens and widgets read instead of taking their configuration as
// arguments: the running flow's configurations (published by the flow container), a few flags of the
// flow, and the filter of new pages. All on the main thread, except currentScanFilter, which the batch
// worker reads on its own queue, and isPhotoPaymentMode, which the camera's frame thread reads.
#pragma once

#include <QColor>
#include <QFont>

#include <atomic>
#include <cstdint>

#include "ui/public/ColorConfiguration.h"

class BaseScannerConfiguration;
class ButtonConfiguration;
class TextConfiguration;

class CurrentValues {
 public:
  // The running flow's configuration, or null before the first flow (or once the host deleted it).
  static BaseScannerConfiguration* currentScanConfiguration();
  // Publishes config and its colour, text and button configurations; isCameraSource follows its source.
  static void publish(BaseScannerConfiguration* config);

  // The published configurations; defaults, built on first use, until a flow publishes its own.
  static ColorConfiguration* currentColorConfiguration();
  static TextConfiguration* currentTextConfiguration();
  static ButtonConfiguration* currentButtonConfiguration();

  static bool isCameraSource();
  // The device's idiom is pad (the host's setting, which a running flow never sees change).
  static bool isIpad();
  static bool isPhotoPaymentMode();
  static void setPhotoPaymentMode(bool on);

  // The colour filter of new pages: the default scan filter of the configuration built or changed last.
  static std::atomic<int64_t> currentScanFilter;

  // The current colour configuration's member of the pair in force.
  static QColor colour(ColorConfiguration::Role role) { return currentColorConfiguration()->colour(role); }

  // Tests only: forgets the published configuration and flags, and sets the filter back to 8.
  static void resetForTest();
};

// The configured font at size points: the current text configuration's named font when the platform
// has it (traced "Invalid font name provided" at level 3 when it does not), else the system font. A
// named font is used unchanged for both weights.
QFont configuredSystemFont(double size);
QFont configuredBoldSystemFont(double size);
