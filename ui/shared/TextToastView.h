#pragma once

#include <QWidget>

// The content of a text toast: a bold title and an optional grey subtitle.
class TextToastView : public QWidget {
  Q_OBJECT
 public:
  TextToastView(const QString& title, const QString& subtitle);
};
