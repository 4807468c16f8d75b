/*
 * Sorts a folder's entries into photos and other files by extension, and checks JPEG bytes for a
 * missing end marker. ListPhotoFolder calls IsIntakeImageName on each visible regular file, while
 * IsTruncatedJpeg judges only the bytes it is given.
 */
#include "examples/host/PhotoFolder.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 9> kIntakeExtensions = {".jpg", ".jpeg", ".png", ".tif", ".tiff",
                                                          ".bmp", ".webp", ".heic", ".heif"};

std::string sLower(std::string sText) {
  // The unsigned char parameter keeps std::tolower defined for bytes above 127.
  std::transform(sText.begin(), sText.end(), sText.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return sText;
}

}  // namespace

bool IsIntakeImageName(const fs::path& file) {
  // extension() is the part from the last dot on, so "a.tar.JPG" gives ".jpg" and a name without a
  // dot gives an empty string that matches nothing.
  const std::string sExtension = sLower(file.extension().string());
  return std::find(kIntakeExtensions.begin(), kIntakeExtensions.end(), sExtension) != kIntakeExtensions.end();
}

bool ListPhotoFolder(const fs::path& folder, SPhotoFolder& found, std::string& sError) {
  found = {};
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // A failure opening or advancing the iterator ends the loop; found keeps what was listed before
  // it.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    if (path.filename().string().starts_with('.')) continue;
    std::error_code typeError;
    // A separate error code, so an entry whose type cannot be read is skipped without ending the
    // listing.
    if (!it->is_regular_file(typeError)) continue;
    (IsIntakeImageName(path) ? found.photos : found.ignored).push_back(path);
  }
  if (error) {
    sError = "cannot read " + folder.string() + ": " + error.message();
    return false;
  }
  std::sort(found.photos.begin(), found.photos.end());
  std::sort(found.ignored.begin(), found.ignored.end());
  return true;
}

bool IsTruncatedJpeg(std::span<const uint8_t> data) {
  if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
  // Some writers pad the file after the marker.
  size_t nEnd = data.size();
  while (nEnd > 2 && data[nEnd - 1] == 0) --nEnd;
  // Trailing zeros are skipped first, so FF D9 followed by padding still counts as complete.
  return !(data[nEnd - 2] == 0xFF && data[nEnd - 1] == 0xD9);
}
