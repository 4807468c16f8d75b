#include "core/image/ImageDecoder.h"

#include <climits>
#include <memory>

#include <libheif/heif.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Tracer.h"

namespace {

// Enough for the size, type and major brand of the leading file-type box.
constexpr size_t kHeifProbeSize = 12;

struct SHeifDeleter {
  void operator()(heif_context* p) const { heif_context_free(p); }
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
  void operator()(heif_image* p) const { heif_image_release(p); }
  void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
};
template <class T>
using HeifPtr = std::unique_ptr<T, SHeifDeleter>;

bool HeifFailed(const heif_error& error) {
  if (error.code == heif_error_Ok) return false;
  Tracer().Write(11, "CImageDecoder HEIF decode failed: %s", error.message ? error.message : "");
  return true;
}

}  // namespace

bool CImageDecoder::IsHeif(std::span<const uint8_t> data) {
  if (data.size() < kHeifProbeSize || data.size() > size_t{INT_MAX}) return false;
  return heif_check_filetype(data.data(), static_cast<int>(data.size())) == heif_filetype_yes_supported;
}

cv::Mat CImageDecoder::DecodeHeif(std::span<const uint8_t> data, bool bApplyOrientation) {
  HeifPtr<heif_context> context(heif_context_alloc());
  if (!context) return {};
  if (HeifFailed(heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr)))
    return {};
  heif_image_handle* pHandle = nullptr;
  if (HeifFailed(heif_context_get_primary_image_handle(context.get(), &pHandle))) return {};
  HeifPtr<heif_image_handle> handle(pHandle);
  HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
  if (!options) return {};
  options->ignore_transformations = bApplyOrientation ? 0 : 1;
  heif_image* pImage = nullptr;
  if (HeifFailed(heif_decode_image(handle.get(), &pImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                                   options.get())))
    return {};
  HeifPtr<heif_image> image(pImage);
  int nStride = 0;
  const uint8_t* pPlane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &nStride);
  const int nWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int nHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (pPlane == nullptr || nWidth <= 0 || nHeight <= 0) return {};
  const cv::Mat rgb(nHeight, nWidth, CV_8UC3, const_cast<uint8_t*>(pPlane), static_cast<size_t>(nStride));
  cv::Mat bgr;
  cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
  return bgr;
}

cv::Mat CImageDecoder::Decode(std::span<const uint8_t> data, enChannels channels, bool bApplyOrientation) {
  if (data.empty() || data.size() > size_t{INT_MAX}) return {};
  const bool bOrient = channels == eColour && bApplyOrientation;
  if (IsHeif(data)) return DecodeHeif(data, bOrient);
  int nFlags = cv::IMREAD_UNCHANGED;
  if (channels == eColour) nFlags = bOrient ? cv::IMREAD_COLOR : cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION;
  // OpenCV only reads the wrapped bytes.
  const cv::Mat encoded(1, static_cast<int>(data.size()), CV_8UC1, const_cast<uint8_t*>(data.data()));
  return cv::imdecode(encoded, nFlags);
}
