// How configurations hold their sub-objects: by reference, so a screen reads the object held at that
// moment. An object set without an owner is kept alive by the object that received it; one owned
// elsewhere is only referred to and reads as absent once its owner deletes it. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

// For a sub-object that is never absent: null is ignored.
template <class T>
void adoptRequired(QObject* holder, T* object, QPointer<T>& field) {
  if (!object) return;
  if (!object->parent()) object->setParent(holder);
  field = object;
}

// For a sub-object that may be absent: null clears the reference.
template <class T>
void adoptOptional(QObject* holder, T* object, QPointer<T>& field) {
  if (object && !object->parent()) object->setParent(holder);
  field = object;
}
