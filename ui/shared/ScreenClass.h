// The class name of a screen without namespaces ("ViewControllerScan"): the flow container tells the
// screens of other modules apart by it. Main thread only.
#pragma once

#include <QString>

class QObject;

QString screenClass(const QObject* screen);
