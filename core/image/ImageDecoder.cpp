/*
 * Chooses a decoder by the sniffed format: HEIF goes through libheif and every other format
 * through DecodeImageBounded, while DecodePage first tries the bilevel TIFF path for page data.
 * Each libheif object is owned by a HeifPtr, so every early return frees it. Calls that can throw
 * run inside Guarded, which turns their exceptions into a status. A decode that fails without
 * setting a result leaves the status as it was reset on entry.
 */
#include "core/image/ImageDecoder.h"

#include <climits>
#include <memory>
#include <new>

#include <libheif/heif.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Tracer.h"
#include "core/image/G4TiffDecoder.h"
#include "core/pdf/ImageHeader.h"

namespace {

// One deleter overloaded for each libheif type, so HeifPtr<T> calls the matching free or release
// function.
struct SHeifDeleter {
  void operator()(heif_context* p) const { heif_context_free(p); }
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
  void operator()(heif_image* p) const { heif_image_release(p); }
  void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
};
template <class T>
using HeifPtr = std::unique_ptr<T, SHeifDeleter>;

// A null message is traced as an empty text.
bool HeifFailed(const heif_error& error) {
  if (error.code == heif_error_Ok) return false;
  Tracer().Write(11, "CImageDecoder HEIF decode failed: %s", error.message ? error.message : "");
  return true;
}

// Runs a step on the image libraries; their exceptions and those of memory end up in status.
template <class Step>
cv::Mat Guarded(SDecodeStatus& status, Step step) {
  try {
    return step();
  } catch (const cv::Exception& e) {
    status.result = SDecodeStatus::eCodecFailure;
    status.sDetail = e.what();
  } catch (const std::bad_alloc& e) {
    status.result = SDecodeStatus::eOutOfMemory;
    status.sDetail = e.what();
  } catch (...) {
    status.result = SDecodeStatus::eCodecFailure;
    status.sDetail = "Unknown Exception";
  }
  return {};
}

}  // namespace

cv::Mat CImageDecoder::DecodeHeif(std::span<const uint8_t> data, int nFlags, SDecodeStatus& status) {
  // heif_check_filetype takes an int length, so larger data and HEIF variants it does not support
  // both give an empty result.
  if (data.size() > size_t{INT_MAX} ||
      heif_check_filetype(data.data(), static_cast<int>(data.size())) != heif_filetype_yes_supported)
    return {};
  HeifPtr<heif_context> context(heif_context_alloc());
  if (!context) return {};
  // The context reads data in place; this holds because data outlives the context, which is freed
  // on return.
  if (HeifFailed(heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr)))
    return {};
  heif_image_handle* pHandle = nullptr;
  if (HeifFailed(heif_context_get_primary_image_handle(context.get(), &pHandle))) return {};
  HeifPtr<heif_image_handle> handle(pHandle);
  const int nDeclaredWidth = heif_image_handle_get_width(handle.get());
  const int nDeclaredHeight = heif_image_handle_get_height(handle.get());
  if (nDeclaredWidth <= 0 || nDeclaredHeight <= 0) return {};
  // Checked against the declared size before decoding allocates any pixels.
  if (!CheckPixelLimit(static_cast<uint32_t>(nDeclaredWidth), static_cast<uint32_t>(nDeclaredHeight), status))
    return {};
  HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
  if (!options) return {};
  // IMREAD_UNCHANGED (-1) has every bit set: it never applies the orientation.
  const bool bOrient = nFlags != cv::IMREAD_UNCHANGED && (nFlags & cv::IMREAD_IGNORE_ORIENTATION) == 0;
  options->ignore_transformations = bOrient ? 0 : 1;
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
  // Wraps libheif's plane with its own stride; cvtColor writes a new Mat, so the result does not
  // refer to the image freed on return.
  const cv::Mat rgb(nHeight, nWidth, CV_8UC3, const_cast<uint8_t*>(pPlane), static_cast<size_t>(nStride));
  cv::Mat converted;
  // IMREAD_GRAYSCALE (COLOR bit clear) gives one grey channel; IMREAD_UNCHANGED and IMREAD_COLOR
  // give three channels in blue-green-red order.
  const bool bGrey = nFlags != cv::IMREAD_UNCHANGED && (nFlags & cv::IMREAD_COLOR) == 0;
  cv::cvtColor(rgb, converted, bGrey ? cv::COLOR_RGB2GRAY : cv::COLOR_RGB2BGR);
  status.result = SDecodeStatus::eDecoded;
  return converted;
}

cv::Mat CImageDecoder::Decode(std::span<const uint8_t> data, int nFlags, SDecodeStatus& status) {
  status = {};
  if (SniffImageFormat(data) == enImageFormat::eHEIF)
    return Guarded(status, [&] { return DecodeHeif(data, nFlags, status); });
  return DecodeImageBounded(data, nFlags, status);
}

cv::Mat CImageDecoder::DecodePage(std::span<const uint8_t> data, cv::Size pageSize, SDecodeStatus& status) {
  status = {};
  if (SniffImageFormat(data) == enImageFormat::eTIFF) {
    // Only TIFF data takes the bilevel path, with the page size checked before allocation.
    cv::Mat image = Guarded(status, [&] { return DecodeBilevelTiff(data, pageSize, status); });
    // Anything but data that is not bilevel is this page's final answer.
    if (!image.empty() || !status.IsUndecodable()) return image;
  }
  // IMREAD_UNCHANGED keeps the stored channels and depth of a grey or colour page.
  return Decode(data, cv::IMREAD_UNCHANGED, status);
}
