// Drawing one widget into an image, the platform's rendering of a layer into a context: the magnifier
// shows the view below it enlarged around a point. Main thread.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

class QWidget;

namespace ViewRendering {

// An image of lensSize (points, at devicePixelRatio) in which source with its children is drawn
// enlarged by scale so that sourcePoint (source coordinates) lands in the middle; transparent where
// source does not reach.
QImage renderEnlarged(QWidget& source, QPointF sourcePoint, double scale, QSize lensSize, double devicePixelRatio);

}  // namespace ViewRendering
