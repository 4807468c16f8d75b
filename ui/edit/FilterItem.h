// One thumbnail of the filter strip: its filter, its localized title, the path of its rendered preview
// (filled once, then reused; written on a worker, read on the main queue) and whether it is selected.
#pragma once

#include <QString>

#include <mutex>

#include "ui/shared/ImageManager.h"

class FilterItem {
 public:
  FilterItem(ImageManager::Filter filter, const QString& title) : filter(filter), title(title) {}

  const ImageManager::Filter filter;
  const QString title;
  bool selected = false;

  QString imagePath() const {
    std::lock_guard lock(m_mutex);
    return m_imagePath;
  }
  void setImagePath(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_imagePath = path;
  }

 private:
  mutable std::mutex m_mutex;
  QString m_imagePath;  // guarded by m_mutex
};
