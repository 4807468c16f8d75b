/*
 * Tests photo and document pickers shown over the window: what they hand to their finish callback,
 * how often, and when. The fixture's show wires both picker callbacks to counters and to the
 * picked list, presents the picker and advances past the presenter's transition. A chooser set
 * with setChooserForTest takes the place of the interactive choice and runs as the picker appears;
 * TearDown clears it, so a test that sets none gets a real QFileDialog inside the window.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "platform/kit/DocumentPicker.h"
#include "platform/kit/PhotoPicker.h"
#include "platform/kit/Presenter.h"
#include "platform/testing/UiHarness.h"

namespace {

class PickerTest : public UiHarness {
 public:
  void TearDown() override {
    FilePicker::setChooserForTest({});
    UiHarness::TearDown();
  }
  // Presents picker over the window and records what it hands over.
  void show(FilePicker* picker) {
    // Replaces any callback the picker had, so finished counts every report and picked keeps only
    // the last list handed over.
    picker->didFinishPicking = [this](FilePicker*, const QList<QUrl>& results) {
      picked = results;
      ++finished;
    };
    // Counts the reports that the picker's presentation was dismissed without a pick.
    picker->presentationControllerDidDismiss = [this] { ++swiped; };
    ASSERT_TRUE(Presenter::present(window(), picker, true));
    advance(Presenter::kTransitionMs);
  }

  QList<QUrl> picked;
  int finished = 0;
  int swiped = 0;
};

TEST_F(PickerTest, PhotoPickerHandsOverAtMostItsLimitAndReportsOnce) {
  QPointer<FilePicker> shown;
  FilePicker::setChooserForTest([&](FilePicker* picker) { shown = picker; });
  const QList<QUrl> three = {QUrl::fromLocalFile("/a.jpg"), QUrl::fromLocalFile("/b.jpg"), QUrl::fromLocalFile("/c.jpg")};
  // With limit 1 only the first of the three URLs is handed over; with limit 0 all three are.
  for (int limit : {1, 0}) {
    SCOPED_TRACE(limit);
    finished = 0;
    PhotoPicker::Configuration configuration;
    configuration.selectionLimit = limit;
    auto* picker = new PhotoPicker(configuration);
    show(picker);
    ASSERT_EQ(shown, picker) << "the chooser runs when the picker appears";
    EXPECT_TRUE(picker->nameFilters().first().contains("*.jpg"));
    picker->finishPicking(three);
    // A second finish, even an empty one, must not report again, so finished stays 1 and picked
    // keeps the first list.
    picker->finishPicking({});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(picked, limit == 1 ? three.mid(0, 1) : three);
    // Dismissed without animation and settled, so the next round presents over an empty window.
    Presenter::dismiss(picker, false);
    runUntilIdle();
  }
  // Swiped away: the picker goes, then its presentation reports it; nothing is picked.
  finished = 0;
  auto* picker = new PhotoPicker(PhotoPicker::Configuration{});
  show(picker);
  picker->dismissBySwipe();
  // The swipe callback waits for the dismissal transition and does not fire at the swipe itself.
  EXPECT_EQ(swiped, 0) << "after the dismissal";
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(swiped, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
}

TEST_F(PickerTest, DocumentPickerHandsOverACopyUnderANameOfItsOwn) {
  QTemporaryDir folder;
  // A name with spaces, a semicolon and an upper-case extension; the copy must not keep this name,
  // and it must end in a lower-case .pdf.
  const QString original = folder.filePath("Invoice; rm -rf x.PDF");
  QFile file(original);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4 test");
  file.close();
  FilePicker::setChooserForTest([&](FilePicker* picker) {
    // Offers the existing PDF and a path that does not exist; exactly one file must come back.
    picker->finishPicking({QUrl::fromLocalFile(original), QUrl::fromLocalFile(folder.filePath("missing.xml"))});
  });
  auto* picker = new DocumentPicker({"pdf", "xml"});
  show(picker);
  EXPECT_EQ(picker->nameFilters(), QStringList{"Documents (*.pdf *.xml)"});
  ASSERT_EQ(finished, 1);
  ASSERT_EQ(picked.size(), 1) << "one file at most";
  const QString copy = picked.first().toLocalFile();
  // The picked URL points to a copy in the temporary directory, not to the chosen file.
  EXPECT_NE(copy, original);
  EXPECT_TRUE(copy.startsWith(QDir::tempPath()));
  EXPECT_TRUE(copy.endsWith(".pdf"));
  EXPECT_FALSE(copy.contains("rm -rf"));
  QFile copied(copy);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("%PDF-1.4 test"));
  EXPECT_TRUE(QFile::exists(original)) << "the picked file stays";
  // The test removes the copy itself; nothing shown here cleans it up.
  QFile::remove(copy);
}

TEST_F(PickerTest, WithoutAScriptAFileDialogOpensInsideThePickerAndCancelPicksNothing) {
  auto* picker = new PhotoPicker(PhotoPicker::Configuration{});
  show(picker);
  // With no chooser set, the picker shows a file dialog that is found by its object name.
  auto* dialog = find<QFileDialog>("filePickerDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window(), window()) << "inside the window, no window of its own";
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  // Rejecting the dialog still reports once, with an empty list.
  dialog->reject();
  runUntilIdle();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(picked.isEmpty());
}

}  // namespace
