// The live camera image: paints the latest frame centred on black, at frameOpacity, aspect-filled
// (covering the view, the overflow clipped) or aspect-fitted (whole, with bars beside it), and carries
// an overlay widget that always covers it exactly. A frame wider than high is shown turned a quarter
// clockwise: the core's live detection takes such a frame as a phone's sensor image and turns it so (and
// a photo of that size too), so the edge overlay, drawn in the detection's upright frame, lies on the
// page only over the turned image.
// setFrame may be called from the camera's frame thread; all else belongs to the main thread.
// Frames must stop (CameraBackend::stop) before the preview is destroyed.
#pragma once

#include <QPointer>
#include <QWidget>

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <mutex>

class CameraPreview : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal frameOpacity READ frameOpacity WRITE setFrameOpacity)

 public:
  // How a frame is scaled into the view: AspectFill covers it, AspectFit shows the whole frame.
  enum class Gravity { AspectFill, AspectFit };

  explicit CameraPreview(QWidget* parent = nullptr);

  // Shows frame (packed 32-bit BGRA, kept without a copy) at the next paint; other images are ignored.
  void setFrame(const cv::Mat& bgra);
  // The frame painted last or about to be painted; empty before the first.
  cv::Mat frame() const;
  // That frame's size as delivered (before its turn); empty before the first.
  QSize frameSize() const;

  qreal frameOpacity() const { return m_frameOpacity; }
  void setFrameOpacity(qreal opacity);

  // Makes overlay a child covering the preview and keeps it so; null removes the current one (which is
  // left to its new owner).
  void setOverlay(QWidget* overlay);
  QWidget* overlay() const { return m_overlay; }

  Gravity gravity() const { return m_gravity; }
  void setGravity(Gravity gravity);

  // Where a frame of that size is painted in the view's coordinates, after its turn (filled, it reaches
  // past the view).
  QRectF frameRect(QSize frameSize) const;

 signals:
  // On the main thread, after a frame of another size than the one before it (the first frame, a switch
  // of camera): what is painted where has moved.
  void frameSizeChanged(QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  mutable std::mutex m_frameMutex;
  cv::Mat m_frame;  // guarded by m_frameMutex
  // One repaint request in flight at a time, however fast frames come.
  std::atomic<bool> m_repaintQueued{false};
  qreal m_frameOpacity = 1.0;
  Gravity m_gravity = Gravity::AspectFill;
  QPointer<QWidget> m_overlay;
};
