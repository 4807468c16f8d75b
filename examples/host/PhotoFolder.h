// The photos of a folder as the example host takes them: every file whose name ends in an image
// format the engine's intake reads, in name order; the other files are named so the user sees them
// skipped. Also the check for a JPEG that ends before its last marker (the decoder fills what is
// missing and reports nothing).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct SPhotoFolder {
  std::vector<std::filesystem::path> photos;   // name order
  std::vector<std::filesystem::path> ignored;  // other files (hidden files not listed), name order
};

// False with sError ("cannot read <folder>: <cause>") when the folder is missing or unreadable.
bool ListPhotoFolder(const std::filesystem::path& folder, SPhotoFolder& found, std::string& sError);

// True for a file name ending (any case) in .jpg, .jpeg, .png, .tif, .tiff, .bmp, .webp, .heic or .heif.
bool IsIntakeImageName(const std::filesystem::path& file);

// True when data is a JPEG whose end-of-image marker is missing: the file was cut short.
bool IsTruncatedJpeg(std::span<const uint8_t> data);
