// Page thumbnails: the page fitted into the configured box, stored as a stamp container.
#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"

// Fits the image into the stamp box while keeping its aspect ratio, encodes it as JPEG with the
// configured quality and stores it encrypted. The target is szPath, or the current page's stamp
// file when szPath is null. With bTurnedBox the configured width and height swap roles.
bool CImageManager::WriteStamp(bool bTurnedBox, const cv::Mat& image, const char* szPath) {
  if (image.rows == 0) return SetLastError(eInvalidData, "WriteStamp Image.cols:%d, Image.rows==0", image.cols);
  const DeviceConfig& config = DeviceConfigStorage().m_Configdata;
  const int nBoxWidth = bTurnedBox ? config.StampHeight : config.StampWidth + 1;
  const int nBoxHeight = bTurnedBox ? config.StampWidth : config.StampHeight;
  if (nBoxHeight == 0) return SetLastError(eInvalidData, "WriteStamp StampSize.height==0");
  // Integer ratios in thousandths, as thumbnails were always sized.
  const int64_t nImageRatio = int64_t{image.cols} * 1000 / image.rows;
  const int64_t nBoxRatio = int64_t{nBoxWidth} * 1000 / nBoxHeight;
  // Example with a box of nBoxWidth 100 and nBoxHeight 150 (ratio 666). A 2000 by 1000 image
  // (ratio 2000) is width-bound and becomes 100 by 50. A 1000 by 2000 image (ratio 500) is
  // height-bound and becomes 75 by 150.
  cv::Size size =
      nImageRatio < nBoxRatio
          ? cv::Size(static_cast<int>(nImageRatio * nBoxHeight / 1000), nBoxHeight)
          : cv::Size(nBoxWidth, static_cast<int>(int64_t{nBoxWidth} * 1000 / std::max<int64_t>(nImageRatio, 1)));
  // A very narrow image such as 1 by 2000 gives ratio 0 and width 0. The clamp keeps both sides at
  // least 1, so resize gets a usable size.
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  std::vector<uint8_t> jpeg;
  cv::Mat stamp;
  try {
    cv::resize(image, stamp, size, 0, 0, cv::INTER_AREA);
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "WriteStamp resize  %s", e.what());
  }
  try {
    if (!cv::imencode(".jpg", stamp, jpeg, {cv::IMWRITE_JPEG_QUALITY, config.JPG_Quality})) {
      Tracer().Write(3, "WriteStamp imencode failed");
      return false;
    }
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "WriteStamp imencode  %s", e.what());
  }
  const std::string sPath = szPath ? std::string(szPath) : sFilenameStampFile(nAktPage());
  CSerializer writer(sPath.c_str(), true, m_pEnv);
  // If the write or the close fails, the writer is aborted and its error becomes the last error.
  if (!writer.WriteBlobEncrypted(jpeg.data(), jpeg.size(), CSerializer::eStampImage) || !writer.Close(true)) {
    writer.Abort();
    return SetLastError(writer);
  }
  Tracer().Write(41, "WriteStamp JPG_Quality:%d, Channels:%d, Size:%d %s", config.JPG_Quality, stamp.channels(),
                 int(jpeg.size()), sPath.c_str());
  return true;
}
