/*
 * Shows the newest camera frame. setFrame swaps the shared frame under a mutex from any thread and
 * posts at most one queued repaint, plus a size signal when the size changed. paintEvent takes its
 * own reference to the frame, so the pixels outlive the paint even while new frames arrive.
 * frameRect does the scaling and the quarter turn for wide frames, and the overlay child is
 * resized with the widget.
 */
#include "platform/camera/CameraPreview.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent) {
  // paintEvent fills the whole rect black first, so Qt need not clear the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraPreview::setFrame(const cv::Mat& bgra) {
  if (bgra.type() != CV_8UC4 || bgra.empty()) return;
  const QSize size(bgra.cols, bgra.rows);
  bool resized = false;
  {
    std::lock_guard lock(m_frameMutex);
    // m_frame starts empty (0×0), so the first frame always counts as resized.
    resized = m_frame.cols != size.width() || m_frame.rows != size.height();
    m_frame = bgra;
  }
  if (resized) {
    // The signal is emitted from a queued call on the widget's thread, never on the frame thread.
    QMetaObject::invokeMethod(this, [this, size] { emit frameSizeChanged(size); }, Qt::QueuedConnection);
  }
  // Only the first frame after a repaint queues another. The flag is cleared before update(), so a
  // frame arriving during the paint queues the next one.
  if (!m_repaintQueued.exchange(true)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_repaintQueued = false;
          update();
        },
        Qt::QueuedConnection);
  }
}

cv::Mat CameraPreview::frame() const {
  std::lock_guard lock(m_frameMutex);
  return m_frame;
}

QSize CameraPreview::frameSize() const {
  std::lock_guard lock(m_frameMutex);
  return QSize(m_frame.cols, m_frame.rows);
}

void CameraPreview::setFrameOpacity(qreal opacity) {
  m_frameOpacity = std::clamp<qreal>(opacity, 0.0, 1.0);
  update();
}

void CameraPreview::setGravity(Gravity gravity) {
  if (m_gravity == gravity) return;
  m_gravity = gravity;
  update();
}

void CameraPreview::setOverlay(QWidget* overlay) {
  if (m_overlay == overlay) return;
  // The old overlay is only unparented, not deleted.
  if (m_overlay) m_overlay->setParent(nullptr);
  m_overlay = overlay;
  if (!overlay) return;
  overlay->setParent(this);
  overlay->setGeometry(rect());
  overlay->raise();
  overlay->show();
}

namespace {

bool previewTurnsFrame(QSize frameSize) { return frameSize.width() > frameSize.height(); }

}  // namespace

QRectF CameraPreview::frameRect(QSize frameSize) const {
  if (frameSize.isEmpty()) return QRectF();
  // Example: a 400×800 view with a 1280×720 frame becomes 720×1280. across = 0.556 and down =
  // 0.625, so AspectFill takes 0.625 and paints 450×800 at x = −25.
  if (previewTurnsFrame(frameSize)) frameSize.transpose();
  const qreal across = width() / qreal(frameSize.width());
  const qreal down = height() / qreal(frameSize.height());
  const qreal scale = m_gravity == Gravity::AspectFill ? std::max(across, down) : std::min(across, down);
  const QSizeF painted(frameSize.width() * scale, frameSize.height() * scale);
  return QRectF(QPointF((width() - painted.width()) / 2, (height() - painted.height()) / 2), painted);
}

void CameraPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const cv::Mat shown = frame();
  if (shown.empty() || m_frameOpacity <= 0) return;
  // Packed BGRA is QImage's RGB32 in memory on a little-endian machine; the image borrows the pixels,
  // which `shown` keeps alive until the paint is done.
  const QImage image(shown.data, shown.cols, shown.rows, static_cast<qsizetype>(shown.step), QImage::Format_RGB32);
  painter.setOpacity(m_frameOpacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target = frameRect(image.size());
  if (!previewTurnsFrame(image.size())) {
    painter.drawImage(target, image);
    return;
  }
  // target is already turned, so the unturned image is drawn with target's width and height
  // swapped, centred on the origin before the rotation.
  painter.translate(target.center());
  painter.rotate(90);  // clockwise on the y-down screen
  painter.drawImage(QRectF(-target.height() / 2, -target.width() / 2, target.height(), target.width()), image);
}

void CameraPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The overlay is kept exactly covering the preview on every resize.
  if (m_overlay) m_overlay->setGeometry(rect());
}
