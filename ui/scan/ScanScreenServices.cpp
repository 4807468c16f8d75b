#include "ui/scan/ScanScreenServices.h"

ScanScreenServices& ScanScreenServices::current() {
  static ScanScreenServices* services = new ScanScreenServices();  // never destroyed: read at exit
  return *services;
}
