// The screens of other modules that the edit screen pushes: the scan screen in retake or add-page mode,
// the cropping screen and the arrangement screen. Their modules register constructors at start-up
// (tests register plain screens); one not registered gives null and its tab does nothing. Main thread.
#pragma once

#include <functional>

class CropDelegate;
class InternalScanPageDelegate;
class PageArrangementDelegate;
class Screen;

class EditScreenFactories {
 public:
  using ScanFactory = std::function<Screen*(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate*)>;
  using CroppingFactory = std::function<Screen*(CropDelegate*)>;
  using ArrangementFactory = std::function<Screen*(PageArrangementDelegate*, bool isInConfirmationMode)>;

  static void setScan(ScanFactory factory);
  static void setCropping(CroppingFactory factory);
  static void setArrangement(ArrangementFactory factory);

  static Screen* makeScan(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate);
  static Screen* makeCropping(CropDelegate* delegate);
  static Screen* makeArrangement(PageArrangementDelegate* delegate, bool isInConfirmationMode);
};
