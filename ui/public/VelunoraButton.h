// A configurable button of the screens: a title and an icon name (null strings are absent). Buttons
// are shared by reference: a screen reads the object the configuration holds at that moment. Main
// thread only.
#pragma once

#include <QObject>
#include <QString>

class VelunoraButton : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString icon MEMBER icon)
 public:
  Q_INVOKABLE explicit VelunoraButton(QObject* parent = nullptr) : QObject(parent) {}
  VelunoraButton(const QString& title, const QString& icon, QObject* parent = nullptr)
      : QObject(parent), title(title), icon(icon) {}

  QString title;
  QString icon;
};
