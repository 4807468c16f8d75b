/*
 * Tests the folder listing on a per-process temporary folder of one-byte files, the errors for a
 * path that cannot be listed, and the truncation check on short hand-made byte sequences.
 */
#include "examples/host/PhotoFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PhotoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("photo-folder-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }
  // Writes one character so the name exists as a regular file.
  void Touch(const char* szName) { std::ofstream(m_folder / szName) << "x"; }

  fs::path m_folder;
};

TEST_F(PhotoFolderTest, EveryIntakeFormatInNameOrderAndTheOtherFilesNamed) {
  // Mixed-case intake extensions, two other files with extensions and one without any, plus a
  // hidden file with an image extension.
  for (const char* szName : {"c.PNG", "a.jpeg", "b.heic", "e.WebP", "d.tif", "f.bmp", "g.tiff", "h.JPG", "i.heif",
                             "notes.txt", "scan.pdf", "noextension", ".hidden.jpg"})
    Touch(szName);
  // A directory with an image name, which must appear in neither list.
  fs::create_directory(m_folder / "sub.jpg");
  SPhotoFolder found;
  std::string sError;
  ASSERT_TRUE(ListPhotoFolder(m_folder, found, sError)) << sError;
  std::vector<std::string> photos, ignored;
  for (const fs::path& path : found.photos) photos.push_back(path.filename());
  for (const fs::path& path : found.ignored) ignored.push_back(path.filename());
  EXPECT_EQ(photos, (std::vector<std::string>{"a.jpeg", "b.heic", "c.PNG", "d.tif", "e.WebP", "f.bmp", "g.tiff",
                                              "h.JPG", "i.heif"}));
  // The hidden file and the sub.jpg directory are in neither list, and the ignored names sort as
  // noextension, notes.txt, scan.pdf.
  EXPECT_EQ(ignored, (std::vector<std::string>{"noextension", "notes.txt", "scan.pdf"}));
}

TEST_F(PhotoFolderTest, MissingFolderOrAFileGivesTheCause) {
  Touch("photo.jpg");
  const struct {
    fs::path folder;
    const char* szCause;
  } cases[] = {{m_folder / "missing", "No such file or directory"}, {m_folder / "photo.jpg", "Not a directory"}};
  for (const auto& test : cases) {
    SPhotoFolder found;
    std::string sError;
    EXPECT_FALSE(ListPhotoFolder(test.folder, found, sError));
    EXPECT_NE(sError.find(test.folder.string()), std::string::npos) << sError;
    EXPECT_NE(sError.find(test.szCause), std::string::npos) << sError;
  }
}

TEST(TruncatedJpegTest, MissingEndMarkerMeansCutShort) {
  // The cases are a complete file, zero padding after the end marker, data cut mid-segment, a cut
  // after a lone FF, a file that is not a JPEG, and data too short to judge.
  const struct {
    std::vector<uint8_t> data;
    bool bTruncated;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x12, 0xFF, 0xD9}, false},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x12, 0xFF, 0xD9, 0, 0, 0}, false},  // padded after the marker
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x12, 0x34}, true},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0xFF}, true},
      {{0x89, 'P', 'N', 'G', 0x12}, false},  // not a JPEG: its own decoder judges it
      {{0xFF, 0xD8}, false},
  };
  for (const auto& test : cases) EXPECT_EQ(IsTruncatedJpeg(test.data), test.bTruncated) << test.data.size();
}

}  // namespace
