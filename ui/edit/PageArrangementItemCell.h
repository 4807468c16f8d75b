// One page of the arrangement grid: its thumbnail (aspect fit), a page-number badge "3 / 7" near the
// bottom and a round delete button in the top-right corner, each shown as the page-edit configuration
// says when the cell is made. Main thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class ImageView;
class QLabel;
class QPushButton;

class PageArrangementItemCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kReuseIdentifier = "PageArrangementItemCell";
  static constexpr double kBadgeFontSize = 12;
  static constexpr double kBadgeMinimumFontSize = 9;

  explicit PageArrangementItemCell(QWidget* parent = nullptr);

  ImageView* const imageView;
  QLabel* const textView;
  const double pageNumberHeight = 22;
  const double pageNumberWidthPadding = 8;
  const double pageNumberBottomSpacing = 8;
  const double pageNumberCornerRadius = 8;
  const double deleteButtonSize = 28;
  QPushButton* const deleteButton;
  const double textViewWidth = 50;
  // Run by the delete button; set by the screen for every prepared cell.
  std::function<void()> deleteItem;

  void setPageNumber(uint32_t pageNumber, int pageCount);
  // The core's thumbnail of page; on failure traced, and the previous image stays.
  void loadThumbnail(uint32_t pageNumber);
  Q_INVOKABLE void deleteButtonClicked();
  void applyColors();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
