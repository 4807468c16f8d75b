// The edit screen, hub of page editing: the current page of the core's stack in the zoomable page view,
// a bottom tab bar (crop, rotate, filter, arrange, retake, add page, as the page-edit configuration
// allows) and navigation-bar items for close, delete and finish. Rotation happens in place; the other
// tabs push a screen that reports back through the delegate interfaces implemented here. As the root of
// a flow with given or picked images it first imports them (PageImporter). Runs in the flow container
// (NavigationControllerVelunora). Main thread; core work on workers and on the page views' queue.
#pragma once

#include <QList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/kit/Screen.h"
#include "ui/edit/EditDelegates.h"

class BarButtonItem;
class NavigationControllerVelunora;
class ProgressDialog;
class TabBarItem;
class VelunoraTabBar;
class ViewScalableImage;

class ViewControllerEditImage : public Screen,
                                public CropDelegate,
                                public PageArrangementDelegate,
                                public FilterDelegate,
                                public InternalScanPageDelegate {
  Q_OBJECT
 public:
  static constexpr int kTabBarHeight = 49;
  static constexpr int kFixedSpaceWidth = 24;
  static constexpr double kDefaultTabTitleSize = 10;

  ViewControllerEditImage();
  ~ViewControllerEditImage() override;

  // Registers this screen as the flows' edit screen (ScreenFactories::setEdit) and the scan screen as
  // the one it opens for retakes and added pages; called once at start-up by what links the screens.
  static void registerAsEditScreen();

  // Set by the close action; shared with running imports, which stop before their next image.
  const std::shared_ptr<std::atomic<bool>> closedDueToCancel;
  const int64_t tagRotate = 1;
  const int64_t tagFilter = 2;
  const int64_t tagCrop = 3;
  const int64_t tagPageArrangement = 4;
  const int64_t tagPageRetake = 5;
  const int64_t tagAddPage = 6;
  ViewScalableImage* const scalableImageView;
  VelunoraTabBar* const bottomTabBar;
  BarButtonItem* deleteItem = nullptr;
  BarButtonItem* finishItem = nullptr;
  BarButtonItem* closeItem = nullptr;
  TabBarItem* rotateItem = nullptr;
  TabBarItem* filterItem = nullptr;
  TabBarItem* croppingItem = nullptr;
  TabBarItem* pageArrangementItem = nullptr;
  TabBarItem* retakeItem = nullptr;
  TabBarItem* addPageItem = nullptr;
  // Photos picked when the flow started from the photo picker; set before the screen is shown.
  std::optional<QList<QUrl>> importedImages;

  Q_INVOKABLE void tabBarDidSelectItem(TabBarItem* item);
  Q_INVOKABLE void closeItemClicked();
  Q_INVOKABLE void deleteItemClicked();
  Q_INVOKABLE void finishItemClicked();
  // Called by the flow container before it pops this screen backwards: in a single-page camera flow
  // the page just captured is removed.
  Q_INVOKABLE void handleBackPress();
  void setItemsEnabled(bool enabled);
  void leaveAfterLastPage();
  // The flow container holding this screen, or null.
  NavigationControllerVelunora* flow() const;
  // Dismisses the flow container (animated), then reports the result, or the cancel, to the host.
  void dismissFlowAndFinish();
  void dismissFlowAndCancel();
  void deleteAktPage();
  void deleteAllPages();
  void applyColors();

  void didCrop() override;
  void didChangeOrder() override;
  void didSelectItem() override;
  void didDeleteItem() override;
  void didDeleteAllItems() override;
  void didChangeFilter(ImageManager::Filter filter) override;
  void didChangeFilterAllPages(ImageManager::Filter filter, ProgressDialog* dialog) override;
  void didRescanPage() override;
  void didAddPage() override;

 protected:
  void viewDidLoad() override;
  void traitCollectionDidChange() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupNavigationItems();
  void applyButtonConfiguration();
  void layoutSubviews();
  void loadPages();
  void pushScreen(Screen* screen);

  // On a worker: the current page into the page view, else the loading alert with traceText.
  void reload(const QString& traceText, bool importPickedFirst = false);

  // The bar's background continued below it through the safe area, as the platform's tab bar does.
  QWidget* const m_tabBarSafeArea;
  void showError(const QString& key, const QString& traceText);
};
