// PDFs for tests, drawn with Qt's PDF writer: pages of given sizes in points with whatever a test
// paints on them, and copies encrypted by qpdf. Shared by the rendering tests of the platform and of
// the public layer.
#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QString>

#include <functional>
#include <vector>

namespace pdf_test {

struct Page {
  QSizeF points;
  // Paints the page; the painter's window is the page in points.
  std::function<void(QPainter&)> paint;
};

inline bool writePdf(const QString& path, const std::vector<Page>& pages) {
  QPdfWriter writer(path);
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  for (size_t i = 0; i < pages.size(); ++i) {
    writer.setPageSize(QPageSize(pages[i].points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    if (i == 0) {
      if (!painter.begin(&writer)) return false;
    } else if (!writer.newPage()) {
      return false;
    }
    if (pages[i].paint) pages[i].paint(painter);
  }
  return painter.end();
}

// A4 pages, blank unless paint says otherwise.
inline Page a4(std::function<void(QPainter&)> paint = {}) { return Page{QSizeF(595, 842), std::move(paint)}; }

// Draws image into the rectangle (in points).
inline std::function<void(QPainter&)> drawing(const QImage& image, const QRectF& at) {
  return [image, at](QPainter& painter) { painter.drawImage(at, image); };
}

// Lines of text from the top left, 12 pt apart by default.
inline std::function<void(QPainter&)> text(const QStringList& lines, int pointSize = 12) {
  return [lines, pointSize](QPainter& painter) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pointSize);
    painter.setFont(font);
    double y = 72;
    for (const QString& line : lines) {
      painter.drawText(QPointF(60, y), line);
      y += pointSize * 1.6;
    }
  };
}

// Encrypts in with qpdf (AES-256) for the user password; true when out was written.
inline bool encrypt(const QString& in, const QString& out, const QString& userPassword) {
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {"--encrypt", userPassword, "owner-secret", "256", "--", in, out});
  return qpdf.waitForFinished(60000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

}  // namespace pdf_test
