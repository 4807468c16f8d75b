/*
 * Counts 1, 2, 3, 0, so every fourth frame reads inverted.
 */
#include "platform/barcode/QrFrameStream.h"

QrCodeReader::Passes QrFrameStream::next() {
  m_frame = (m_frame + 1) % kInvertedEvery;
  return m_frame == 0 ? QrCodeReader::Passes::inverted : QrCodeReader::Passes::asIs;
}
