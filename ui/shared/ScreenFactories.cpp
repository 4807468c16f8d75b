/*
 * Keeps the registered factories in one process-wide struct. Each setter replaces its slot, and
 * each make or reset call runs its slot only when it is set, otherwise returning null or doing
 * nothing.
 */
#include "ui/shared/ScreenFactories.h"

namespace {

struct Factories {
  ScreenFactories::ScanFactory scan;
  ScreenFactories::EditFactory edit;
  ScreenFactories::ExternalImportFactory externalImport;
  std::function<void()> batchErrorReset;
};

Factories& factories() {
  static Factories* registered = new Factories();  // never destroyed
  return *registered;
}

}  // namespace

// Registering again replaces the earlier factory. An empty function counts as unregistered, so
// setScan({}) undoes a registration.
void ScreenFactories::setScan(ScanFactory factory) { factories().scan = std::move(factory); }
void ScreenFactories::setEdit(EditFactory factory) { factories().edit = std::move(factory); }
void ScreenFactories::setExternalImport(ExternalImportFactory factory) {
  factories().externalImport = std::move(factory);
}

void ScreenFactories::setBatchErrorReset(std::function<void()> reset) { factories().batchErrorReset = std::move(reset); }

void ScreenFactories::resetBatchErrors() {
  if (factories().batchErrorReset) factories().batchErrorReset();
}

Screen* ScreenFactories::makeScan() { return factories().scan ? factories().scan() : nullptr; }

Screen* ScreenFactories::makeEdit(const QList<QUrl>& importedImages) {
  return factories().edit ? factories().edit(importedImages) : nullptr;
}

Screen* ScreenFactories::makeExternalImport(const QUrl& fileURL) {
  return factories().externalImport ? factories().externalImport(fileURL) : nullptr;
}
