// Drawing one widget into another's painting, the platform's rendering of a layer into a context: the
// magnifier shows the view below it enlarged around a point. Main thread.
#pragma once

#include <QPointF>

class QPainter;
class QWidget;

namespace ViewRendering {

// Draws source with its children so that sourcePoint (source coordinates) lands on lensCentre
// (painter coordinates), enlarged by scale. The painter's state is restored afterwards.
void renderEnlarged(QPainter& painter, QWidget& source, QPointF sourcePoint, double scale, QPointF lensCentre);

}  // namespace ViewRendering
