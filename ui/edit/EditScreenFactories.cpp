/*
 * Keeps the three screen constructors in one process-wide record and builds screens through them,
 * giving null for any not registered. Registering replaces the earlier constructor, and each make
 * call reads the record again, so a later registration applies to the next screen built.
 */
#include "ui/edit/EditScreenFactories.h"

namespace {

struct Factories {
  EditScreenFactories::ScanFactory scan;
  EditScreenFactories::CroppingFactory cropping;
  EditScreenFactories::ArrangementFactory arrangement;
};

Factories& factories() {
  // Allocated on first use and never freed, so it stays valid for calls made while static objects
  // are destroyed.
  static Factories* registered = new Factories();  // never destroyed
  return *registered;
}

}  // namespace

void EditScreenFactories::setScan(ScanFactory factory) { factories().scan = std::move(factory); }
void EditScreenFactories::setCropping(CroppingFactory factory) { factories().cropping = std::move(factory); }
void EditScreenFactories::setArrangement(ArrangementFactory factory) { factories().arrangement = std::move(factory); }

Screen* EditScreenFactories::makeScan(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate) {
  return factories().scan ? factories().scan(isInRescanMode, isInAddPageMode, delegate) : nullptr;
}

Screen* EditScreenFactories::makeCropping(CropDelegate* delegate) {
  return factories().cropping ? factories().cropping(delegate) : nullptr;
}

Screen* EditScreenFactories::makeArrangement(PageArrangementDelegate* delegate, bool isInConfirmationMode) {
  return factories().arrangement ? factories().arrangement(delegate, isInConfirmationMode) : nullptr;
}
