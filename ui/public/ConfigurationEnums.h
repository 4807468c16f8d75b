// The enumerations of the scan configuration, with their raw values. Properties typed by them are
// stored as raw numbers (a host may write any number through the property interface); these functions
// tell which numbers are cases.
#pragma once

#include <cstdint>
#include <optional>

// The core's colour-filter codes given to new pages. 6 and 7 (native PDF and text pages) are not cases.
enum class ScanFilter : int64_t { Auto = 0, Gray = 1, BlackWhite = 2, Original = 3, Text = 4, Auto2 = 5, Illustration = 8 };

// Where the pages of a flow come from.
enum class Source : int64_t { Camera = 0, SourceImages = 1, PickOnePhoto = 2, PickPhotos = 3, CameraWithImport = 4 };

// The core's error codes that a host sees.
enum class VelunoraError : uint32_t { None = 0, Failed = 1, InvalidArgument = 7, InvalidPassword = 12 };

std::optional<ScanFilter> scanFilterFromRaw(int64_t raw);
std::optional<Source> sourceFromRaw(int64_t raw);
std::optional<VelunoraError> velunoraErrorFromRaw(uint32_t raw);
