/*
 * Checks the Bundle helpers against the shipped resources: string lookup across a list of
 * preferred languages, integer formatting of a single placeholder, and installing a shipped data
 * file into a folder without replacing a file already there. The language cases set the preferred
 * languages through the test hook first. TearDown clears that override so later tests see the
 * default list.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/testing/UiHarness.h"
#include "ui/shared/Bundle.h"

namespace {

class BundleTest : public UiHarness {
 public:
  // The preferred-language override is process-wide, so it is cleared here rather than left to
  // affect the next test.
  void TearDown() override {
    Bundle::setPreferredLanguagesForTest({});
    UiHarness::TearDown();
  }
};

TEST_F(BundleTest, TextsInThePreferredLanguageAndTheKeyWhenMissing) {
  struct Case {
    QStringList languages;
    const char* key;
    const char* expected;
  };
  // Lookup walks the list in order and uses the first language that has a table. "fr-FR" has none,
  // so "de-AT" is used and falls back to the plain German table, giving "Löschen". A key with no
  // entry, or an empty key, comes back unchanged.
  const std::vector<Case> cases = {
      {{"en-US"}, "Error", "Error"},
      {{"de-DE", "en-US"}, "Error", "Fehler"},
      {{"de"}, "Cancel", "Abbrechen"},
      {{"fr-FR", "de-AT"}, "OK", "OK"},
      {{"fr-FR", "de-AT"}, "Delete", "Löschen"},
      {{"ja-JP"}, "Delete", "Delete"},  // no table: the development language
      {{"de-DE"}, "NoSuchKey", "NoSuchKey"},
      {{"en"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languages.join(",").toStdString() + " " + c.key);
    Bundle::setPreferredLanguagesForTest(c.languages);
    EXPECT_EQ(Bundle::localizedString(c.key), QString::fromUtf8(c.expected));
  }
}

TEST_F(BundleTest, IntegerFormatsFillOnePlaceholderOnly) {
  EXPECT_EQ(Bundle::formatInteger("%ld photos", 3), "3 photos");
  // Only the first integer placeholder is filled. "%%" collapses to "%", and %s and %@ are left as
  // written.
  EXPECT_EQ(Bundle::formatInteger("%d of %d", 2), "2 of %d");
  EXPECT_EQ(Bundle::formatInteger("100%% %lld", -7), "100% -7");
  EXPECT_EQ(Bundle::formatInteger("%s and %@ stay", 1), "%s and %@ stay");
  // 9000000000 does not fit in 32 bits, so this case shows that %i is filled from the full 64-bit
  // value.
  EXPECT_EQ(Bundle::formatInteger("%i", 9000000000LL), "9000000000");
  Bundle::setPreferredLanguagesForTest({"de"});
  EXPECT_EQ(Bundle::localizedFormat("ErrorBatchScanWithCount", 2), "2 Fotos konnten nicht verarbeitet werden.");
}

TEST_F(BundleTest, DataFileIsCopiedOnceAndNeverOverwritten) {
  QTemporaryDir folder;
  const QString target = QDir(folder.path()).filePath("model.onnx");
  QString error;
  ASSERT_TRUE(Bundle::installDataFile("model.onnx", folder.path(), &error)) << error.toStdString();
  QFile shipped(Bundle::dataFilePath("model.onnx"));
  QFile copied(target);
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
  // A non-empty source keeps the comparison below from passing on two empty files.
  EXPECT_GT(shipped.size(), 0);
  EXPECT_EQ(copied.readAll(), shipped.readAll());
  // The file is closed before it is opened again for writing, since QFile will not open a file
  // that is already open.
  copied.close();

  ASSERT_TRUE(copied.open(QIODevice::WriteOnly | QIODevice::Truncate));
  copied.write("host's own");
  copied.close();
  // The second install finds the host's file in place and reports success without touching it.
  EXPECT_TRUE(Bundle::installDataFile("model.onnx", folder.path(), &error));
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "host's own");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"model.onnx"}) << "no temporary file left";

  EXPECT_FALSE(Bundle::installDataFile("Matcher9.Dat", folder.path(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(Bundle::installDataFile("model.onnx", folder.filePath("missing/folder"), &error));
}

// Several copies queued on a first start race for the same file: every one succeeds, the file is
// whole, and no temporary file is left behind.
TEST_F(BundleTest, RacingCopiesLeaveOneWholeFile) {
  QTemporaryDir folder;
  std::atomic<int> succeeded{0};
  std::vector<std::thread> copies;
  for (int i = 0; i < 6; ++i) {
    copies.emplace_back([&] {
      QString error;
      // The counter is atomic because all six threads may increment it at the same time.
      if (Bundle::installDataFile("model.onnx", folder.path(), &error)) ++succeeded;
    });
  }
  // Joining before the checks also keeps folder alive for as long as the threads use it by
  // reference.
  for (auto& copy : copies) copy.join();
  EXPECT_EQ(succeeded.load(), 6);
  QFile shipped(Bundle::dataFilePath("model.onnx"));
  QFile copied(QDir(folder.path()).filePath("model.onnx"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), shipped.readAll());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"model.onnx"});
}

}  // namespace
