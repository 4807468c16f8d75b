#include "ui/shared/tests/StandInScreens.h"

#include "ui/shared/ScreenFactories.h"

namespace stand_in {

void registerFactories() {
  ScreenFactories::setScan([] { return new ViewControllerScan(); });
  ScreenFactories::setEdit([](const QList<QUrl>& images) { return new ViewControllerEditImage(images); });
  ScreenFactories::setExternalImport([](const QUrl& url) { return new ViewControllerExternalImport(url); });
}

}  // namespace stand_in
