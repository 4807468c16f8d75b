/*
 * Keeps the published flow state in one heap object that is never destroyed. publish stores the
 * scan configuration and its colour, text and button configurations as guarded pointers, and the
 * accessors return a per-type default whenever a pointer is null or its object has been deleted.
 * configuredFont reads the text configuration on every call, so fonts follow the latest publish.
 * The scan filter and the photo payment flag are atomics, because other threads read them.
 */
#include "ui/shared/CurrentValues.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/DeviceTraits.h"
#include "ui/public/BaseScannerConfiguration.h"

std::atomic<int64_t> CurrentValues::currentScanFilter{8};

namespace {

struct Published {
  // A QPointer turns null when its object is deleted, so the accessors never hand out a deleted
  // configuration.
  QPointer<BaseScannerConfiguration> scan;
  QPointer<ColorConfiguration> colour;
  QPointer<TextConfiguration> text;
  QPointer<ButtonConfiguration> buttons;
  bool isCameraSource = false;
  // Read by the camera's frame thread as well.
  std::atomic<bool> isPhotoPaymentMode{false};
};

Published& published() {
  static Published* values = new Published();  // never destroyed
  return *values;
}

// A default made on first use that serves while nothing (alive) is published.
template <class T>
T* publishedOrDefault(const QPointer<T>& current) {
  if (current) return current;
  // There is one fallback per type, shared by every call.
  static T* fallback = new T();  // never destroyed
  return fallback;
}

QFont configuredFont(double size, bool bold) {
  const QString name = CurrentValues::currentTextConfiguration()->font;
  // An empty name skips both the lookup and the trace.
  if (!name.isEmpty()) {
    if (QFontDatabase::hasFamily(name)) {
      QFont font(name);
      // A named font ignores bold. Its point size is rounded to pixels, so 12.6 gives 13.
      font.setPixelSize(qRound(size));
      return font;
    }
    CoreApi::current().libWriteTrace(3, "Invalid font name provided");
  }
  QFont font = QApplication::font();
  font.setPixelSize(qRound(size));
  font.setBold(bold);
  return font;
}

}  // namespace

BaseScannerConfiguration* CurrentValues::currentScanConfiguration() { return published().scan; }

void CurrentValues::publish(BaseScannerConfiguration* config) {
  Published& values = published();
  values.scan = config;
  // Publishing null clears only the scan configuration; the other configurations and
  // isCameraSource keep their previous values.
  if (!config) return;
  values.colour = config->colorConfig();
  values.text = config->textConfig();
  values.buttons = config->buttonConfig();
  // Only source values 0 and 4 count as camera sources.
  values.isCameraSource = config->source == 0 || config->source == 4;
}

ColorConfiguration* CurrentValues::currentColorConfiguration() { return publishedOrDefault(published().colour); }
TextConfiguration* CurrentValues::currentTextConfiguration() { return publishedOrDefault(published().text); }
ButtonConfiguration* CurrentValues::currentButtonConfiguration() { return publishedOrDefault(published().buttons); }

bool CurrentValues::isCameraSource() { return published().isCameraSource; }

bool CurrentValues::isIpad() { return DeviceTraits::isPad(); }

bool CurrentValues::isPhotoPaymentMode() { return published().isPhotoPaymentMode.load(); }
void CurrentValues::setPhotoPaymentMode(bool on) { published().isPhotoPaymentMode.store(on); }

void CurrentValues::resetForTest() {
  Published& values = published();
  values.scan = nullptr;
  values.colour = nullptr;
  values.text = nullptr;
  values.buttons = nullptr;
  values.isCameraSource = false;
  values.isPhotoPaymentMode = false;
  // This is the same value the filter starts with.
  currentScanFilter.store(8);
}

QFont configuredSystemFont(double size) { return configuredFont(size, false); }
QFont configuredBoldSystemFont(double size) { return configuredFont(size, true); }
