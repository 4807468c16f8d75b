// The cropping screen: the current page's uncut photo in the crop view with the page's stored corners
// as handles, and three bar buttons: expand (the whole photo), snap (corners detected anew) and finish
// (the page is cut along the corners, its filter and rotation applied again, the CropDelegate told).
// Leaving without finishing makes the core reload the current page. Main thread; the core work runs on
// the global queue.
#pragma once

#include <QPointF>
#include <QPointer>

#include <array>

#include "platform/kit/Screen.h"

class BarButtonItem;
class CropDelegate;
class NavigationContainer;
class ViewCroppingImage;

class ViewControllerPageCropping : public Screen {
  Q_OBJECT
 public:
  static constexpr int kFixedSpaceWidth = 24;

  // delegate must be a Screen as well; it is told nothing once it is gone.
  explicit ViewControllerPageCropping(CropDelegate* delegate);
  ~ViewControllerPageCropping() override;

  // Makes this the screen the edit screen's crop tab opens (start-up).
  static void registerAsCroppingScreen();

  CropDelegate* cropDelegate() const { return m_delegateScreen ? m_delegate : nullptr; }
  BarButtonItem* fullRectItem = nullptr;
  BarButtonItem* finishItem = nullptr;
  BarButtonItem* reloadPointsItem = nullptr;
  ViewCroppingImage* const croppingImageView;
  bool didCrop = false;

  Q_INVOKABLE void fullRectItemClicked();
  Q_INVOKABLE void reloadPointsItemClicked();
  Q_INVOKABLE void finishItemClicked();
  // The overlay's corners in image-view coordinates, copied on the main queue for cropManual.
  std::array<QPointF, 4> cropPointsInImageView() const;
  // The cut along points (image-view coordinates) and the page's colour mode and direction applied
  // again; on a worker. A failure shows the shared error alert from screen.
  static bool cropManual(const std::array<QPointF, 4>& points, const QPointer<QObject>& screen);
  void setBarButtonItemsEnabled(bool enabled);
  void applyColors();

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void traitCollectionDidChange() override;
  void viewWillTransition(const QSize& size) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupBarButtonItems();
  void loadPage();
  void showErrorAndClose(const QString& message, const QString& traceText);
  void restoreCurrentPageUnlessCropped();

  CropDelegate* const m_delegate;
  const QPointer<Screen> m_delegateScreen;
  QPointer<NavigationContainer> m_container;
};
