// One guidance entry of the onboarding pages, the scan tips and the no-result screen: an image name
// from the library's resources, a title and a message. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class VelunoraListItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString message MEMBER message)
  Q_PROPERTY(QString image MEMBER image)
 public:
  Q_INVOKABLE VelunoraListItem(const QString& image, const QString& title, const QString& message,
                               QObject* parent = nullptr)
      : QObject(parent), title(title), message(message), image(image) {}

  QString title;
  QString message;
  QString image;
};

using VelunoraListItems = QList<VelunoraListItem*>;

// A list of items held by a configuration: items set without an owner are kept alive by the holder;
// an item deleted elsewhere drops out of the list. An empty list stands for absent items.
class ListItemsField {
 public:
  VelunoraListItems items() const;
  void set(QObject* holder, const VelunoraListItems& items);

 private:
  QList<QPointer<VelunoraListItem>> m_items;
};
