// The full-screen pager of the introduction: one page per item of the current configuration's
// onboarding, a page indicator and a bar with skip, an optional back, and next (finish on the last
// page). Skip, or next on the last page, dismisses the pager once and then runs the completion (which
// presents the flow). Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>

#include "platform/kit/Screen.h"
#include "ui/public/VelunoraListItem.h"

class Onboarding;
class PageDots;
class PrimaryButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;
class SecondaryButton;
class SnappingPager;
class ThemedButton;
class VelunoraButton;

class ViewControllerPhotoPaymentOnboarding : public Screen {
  Q_OBJECT
 public:
  // How long the buttons take to change when the page changes.
  static constexpr int kButtonsAnimationMs = 300;

  explicit ViewControllerPhotoPaymentOnboarding(std::function<void()> completionHandler);

  int64_t currentIndex() const { return m_currentIndex; }
  // Shows page index in the indicator and the buttons of that page: the next button's title at once,
  // the skip button fading and the bar making or giving back its room over kButtonsAnimationMs.
  void setCurrentIndex(int64_t index);
  bool finished() const { return m_finished; }

  SnappingPager* collectionView() const { return m_collectionView; }
  PageDots* pageControl() const { return m_pageControl; }
  SecondaryButton* skipButton() const { return m_skipButton; }
  PrimaryButton* nextButton() const { return m_nextButton; }
  SecondaryButton* backButton() const { return m_backButton; }
  QWidget* buttonsBar() const { return m_buttonsBar; }

  int numberOfItemsInSection(int section) const;
  // A swipe ended: the page is the target offset divided by the view's width (whole numbers); a view
  // without width keeps the page.
  void scrollViewWillEndDragging(double velocityX, int* targetContentOffsetX);

 public slots:
  void skipButtonClicked();
  void nextButtonClicked();
  void backButtonClicked();

 protected:
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillTransition(const QSize& size) override;
  void traitCollectionDidChange() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static void applyButton(ThemedButton* target, const VelunoraButton* button);
  void updateButtons(bool animated);
  void animateSkipButton(bool shown);
  void stepButtonsAnimation(double progress);
  void finishButtonsAnimation();
  void close();

  std::function<void()> m_completionHandler;
  bool m_finished = false;
  SnappingPager* m_collectionView = nullptr;
  PageDots* m_pageControl = nullptr;
  SecondaryButton* m_skipButton = nullptr;
  PrimaryButton* m_nextButton = nullptr;
  SecondaryButton* m_backButton = nullptr;
  QWidget* m_buttonsBar = nullptr;
  QHBoxLayout* m_buttonsLayout = nullptr;
  QVariantAnimation* m_buttonsAnimation = nullptr;
  // While the skip button fades: its opacity and where it started, and where each button of the bar
  // starts and ends.
  struct ButtonTravel {
    QWidget* button;
    QRect from;
    QRect to;
  };
  QGraphicsOpacityEffect* m_skipOpacity = nullptr;
  double m_skipOpacityFrom = 1;
  QList<ButtonTravel> m_buttonsTravel;
  bool m_skipShown = true;
  int64_t m_currentIndex = 0;
  QPointer<Onboarding> m_onboarding;
  VelunoraListItems m_dataSet;
};
