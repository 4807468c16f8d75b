// A flow around the edit screen for the screen tests: a scan configuration published as a flow does,
// the test flow container presented over the window, and in camera flows a plain screen named "scan"
// below the edit screen.
#pragma once

#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ui/edit/tests/PageStackFixture.h"
#include "ui/edit/tests/TestFlow.h"

class DocumentScannerConfiguration;
class ViewControllerEditImage;

namespace edit_test {

class EditFlowTest : public PageStackTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Starts a flow of source (0: camera) on the stack as it is; configure runs before the screen loads.
  void startFlow(int64_t source, const std::function<void(ViewControllerEditImage*)>& configure = {});
  // A file in the test's folder with those bytes.
  QUrl writeFile(const QString& name, const QByteArray& bytes);
  QByteArray pageJpeg(int page);
  // Page page of the test stack in another format (".png", ".bmp").
  QByteArray pageImage(int page, const char* extension);

  std::unique_ptr<DocumentScannerConfiguration> config;
  QPointer<TestFlow> flow;
  QPointer<ViewControllerEditImage> edit;
  QTemporaryDir files;
  // How the flows of this test ended and what they were asked for (TestFlow).
  QStringList events;
};

}  // namespace edit_test
