// A flow around the edit screen for the screen tests: the flow container with a scan configuration and
// recording host delegates, presented over the window, with a plain screen named "scan" below the edit
// screen in camera flows; the screens of other modules are plain screens named after them.
#pragma once

#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>

#include "ui/edit/tests/PageStackFixture.h"
#include "ui/shared/NavigationControllerVelunora.h"

class DocumentScannerConfiguration;
class ViewControllerEditImage;

namespace edit_test {

class EditFlowTest : public PageStackTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Starts a flow of source (0: camera) on the stack as it is, a photo payment when photoPayment;
  // configure runs before the screen loads.
  void startFlow(int64_t source, const std::function<void(ViewControllerEditImage*)>& configure = {});
  // A file in the test's folder with those bytes.
  QUrl writeFile(const QString& name, const QByteArray& bytes);
  QByteArray pageJpeg(int page);
  // Page page of the test stack in another format (".png", ".bmp").
  QByteArray pageImage(int page, const char* extension);
  // A new stack of the sample photos (examples/photos, at half size), each kept whole, page 1 current.
  void loadSamplePhotos(std::initializer_list<const char*> photos);

  std::unique_ptr<DocumentScannerConfiguration> config;
  bool photoPayment = false;
  QPointer<NavigationControllerVelunora> flow;
  QPointer<ViewControllerEditImage> edit;
  QTemporaryDir files;
  // How the flows of this test ended ("scan:true", "scan:false", "payment:...") and which screens of
  // other modules were made ("scan rescan", "scan add", "crop", "arrange", "arrange confirm").
  QStringList events;
};

}  // namespace edit_test
