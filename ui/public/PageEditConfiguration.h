// Switches of the edit and page-arrangement screens. Main thread only.
#pragma once

#include <QObject>

// Plain switches with defaults; the property interface writes the fields directly, with no
// notification and no validation.
class PageEditConfiguration : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool allowPageRotation MEMBER allowPageRotation)
  Q_PROPERTY(bool allowPageFilter MEMBER allowPageFilter)
  Q_PROPERTY(bool allowPageCropping MEMBER allowPageCropping)
  Q_PROPERTY(bool allowPageArrangement MEMBER allowPageArrangement)
  Q_PROPERTY(bool allowPageRetake MEMBER allowPageRetake)
  Q_PROPERTY(bool allowPageAdd MEMBER allowPageAdd)
  Q_PROPERTY(bool allowPageDeletion MEMBER allowPageDeletion)
  Q_PROPERTY(bool pageArrangementShowDeleteButton MEMBER pageArrangementShowDeleteButton)
  Q_PROPERTY(bool pageArrangementShowPageNumber MEMBER pageArrangementShowPageNumber)
 public:
  Q_INVOKABLE explicit PageEditConfiguration(QObject* parent = nullptr) : QObject(parent) {}

  bool allowPageRotation = true;
  bool allowPageFilter = true;
  bool allowPageCropping = true;
  bool allowPageArrangement = true;
  // Retake and add start off; PhotoPaymentConfiguration turns both on and turns filter, rotation
  // and arrangement off.
  bool allowPageRetake = false;
  bool allowPageAdd = false;
  // Deletion stays allowed in both the base and the photo-payment configuration.
  bool allowPageDeletion = true;
  bool pageArrangementShowDeleteButton = false;
  bool pageArrangementShowPageNumber = true;
};
