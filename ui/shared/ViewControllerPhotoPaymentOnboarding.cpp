#include "ui/shared/ViewControllerPhotoPaymentOnboarding.h"

#include <QHBoxLayout>
#include <QPainter>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/PageDots.h"
#include "platform/kit/SnappingPager.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/PhotoPaymentOnboardingCell.h"
#include "ui/shared/PrimaryButton.h"
#include "ui/shared/SecondaryButton.h"

namespace {

constexpr int kBarInset = 16;
constexpr int kBarBottom = 32;
constexpr int kBarSpacing = 16;
constexpr int kPageControlHeight = 50;
constexpr int kPageControlGap = 48;

}  // namespace

ViewControllerPhotoPaymentOnboarding::ViewControllerPhotoPaymentOnboarding(std::function<void()> completionHandler)
    : m_completionHandler(std::move(completionHandler)) {
  setObjectName("photoPaymentOnboarding");
  if (BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration()) m_onboarding = config->onboarding();
  if (m_onboarding) m_dataSet = m_onboarding->items();
  setModalPresentationStyle(PresentationStyle::FullScreen);
}

int ViewControllerPhotoPaymentOnboarding::numberOfItemsInSection(int) const { return static_cast<int>(m_dataSet.size()); }

void ViewControllerPhotoPaymentOnboarding::applyButton(ThemedButton* target, const VelunoraButton* button) {
  target->setTitle(button ? button->title : QString());
  Image image;
  if (button && !button->icon.isNull()) {
    image = Helper::image(button->icon);
    if (!image.isNull()) Helper::warnIconSize(image, button->icon);
  }
  target->setImage(image);
}

void ViewControllerPhotoPaymentOnboarding::viewDidLoad() {
  m_buttonsBar = new QWidget(this);
  m_buttonsBar->setObjectName("onboardingButtonsBar");
  m_buttonsLayout = new QHBoxLayout(m_buttonsBar);
  m_buttonsLayout->setContentsMargins(0, 0, 0, 0);
  m_buttonsLayout->setSpacing(kBarSpacing);

  m_skipButton = new SecondaryButton();
  m_skipButton->setObjectName("onboardingSkipButton");
  applyButton(m_skipButton, m_onboarding ? m_onboarding->buttonSkip() : nullptr);
  connect(m_skipButton, &QAbstractButton::clicked, this, &ViewControllerPhotoPaymentOnboarding::skipButtonClicked);
  m_buttonsLayout->addWidget(m_skipButton, 1);
  if (m_onboarding && m_onboarding->buttonBack()) {
    m_backButton = new SecondaryButton();
    m_backButton->setObjectName("onboardingBackButton");
    applyButton(m_backButton, m_onboarding->buttonBack());
    connect(m_backButton, &QAbstractButton::clicked, this, &ViewControllerPhotoPaymentOnboarding::backButtonClicked);
    m_buttonsLayout->addWidget(m_backButton, 1);
  }
  m_nextButton = new PrimaryButton();
  m_nextButton->setObjectName("onboardingNextButton");
  connect(m_nextButton, &QAbstractButton::clicked, this, &ViewControllerPhotoPaymentOnboarding::nextButtonClicked);
  m_buttonsLayout->addWidget(m_nextButton, 1);

  m_pageControl = new PageDots(this);
  m_pageControl->setObjectName("onboardingPageControl");
  m_pageControl->setNumberOfPages(numberOfItemsInSection(0));
  m_pageControl->setCurrentPage(0);
  m_pageControl->setHidden(numberOfItemsInSection(0) < 2);

  m_collectionView = new SnappingPager(this);
  m_collectionView->setObjectName("onboardingCollectionView");
  m_collectionView->viewport()->setObjectName("onboardingPager");
  QList<QWidget*> cells;
  for (const VelunoraListItem* item : m_dataSet) {
    auto* cell = new PhotoPaymentOnboardingCell();
    cell->setObjectName("PhotoPaymentOnboardingCell");
    cell->configure(item);
    cells.append(cell);
  }
  m_collectionView->setPages(cells);
  connect(m_collectionView, &SnappingPager::willEndDragging, this,
          &ViewControllerPhotoPaymentOnboarding::scrollViewWillEndDragging);

  traitCollectionDidChange();
  viewDidLayoutSubviews();
  setCurrentIndex(0);
}

void ViewControllerPhotoPaymentOnboarding::viewDidLayoutSubviews() {
  if (!m_buttonsBar) return;
  const QRect safe = DeviceTraits::safeAreaRect(this);
  const int barWidth = safe.width() - 2 * kBarInset;
  const int barHeight = m_nextButton->sizeHint().height();
  const int barTop = safe.bottom() + 1 - kBarBottom - barHeight;
  m_buttonsBar->setGeometry(safe.left() + kBarInset, barTop, barWidth, barHeight);
  const int dotsWidth = qMin(safe.width(), m_pageControl->sizeHint().width());
  const int dotsTop = barTop - kPageControlGap - kPageControlHeight;
  m_pageControl->setGeometry(safe.center().x() + 1 - dotsWidth / 2, dotsTop, dotsWidth, kPageControlHeight);
  m_collectionView->setGeometry(safe.left(), safe.top(), safe.width(), qMax(0, dotsTop - safe.top()));
}

void ViewControllerPhotoPaymentOnboarding::setCurrentIndex(int64_t index) {
  m_currentIndex = index;
  if (!m_pageControl) return;
  m_pageControl->setCurrentPage(static_cast<int>(index));
  const bool last = numberOfItemsInSection(0) == index + 1;
  applyButton(m_nextButton, m_onboarding ? (last ? m_onboarding->buttonFinish() : m_onboarding->buttonNext()) : nullptr);
  m_skipButton->setHidden(last);
  m_buttonsLayout->activate();
}

void ViewControllerPhotoPaymentOnboarding::nextButtonClicked() {
  if (m_currentIndex + 1 >= numberOfItemsInSection(0)) {
    close();
    return;
  }
  m_collectionView->scrollToItem(static_cast<int>(m_currentIndex + 1), true);
  setCurrentIndex(m_currentIndex + 1);
}

void ViewControllerPhotoPaymentOnboarding::backButtonClicked() {
  if (m_currentIndex == 0) return;
  setCurrentIndex(m_currentIndex - 1);
  m_collectionView->scrollToItem(static_cast<int>(m_currentIndex), true);
}

void ViewControllerPhotoPaymentOnboarding::skipButtonClicked() { close(); }

void ViewControllerPhotoPaymentOnboarding::close() {
  if (m_finished) return;
  m_finished = true;
  std::function<void()> completion = m_completionHandler;
  dismiss(false, [completion] {
    if (completion) completion();
  });
}

void ViewControllerPhotoPaymentOnboarding::scrollViewWillEndDragging(double, int* targetContentOffsetX) {
  const int width = m_collectionView->viewport()->width();
  // No width, no page to tell: the page stays.
  if (width <= 0) return;
  setCurrentIndex(*targetContentOffsetX / width);
}

void ViewControllerPhotoPaymentOnboarding::viewWillTransition(const QSize&) {
  const int64_t shown = m_currentIndex;
  viewDidLayoutSubviews();
  m_collectionView->invalidateLayout();
  m_collectionView->scrollToItem(static_cast<int>(shown), false);
}

void ViewControllerPhotoPaymentOnboarding::traitCollectionDidChange() {
  CurrentValues::currentColorConfiguration()->hasDarkMode = Appearance::instance().isDark();
  if (m_pageControl) {
    m_pageControl->setCurrentPageIndicatorTintColor(SystemColors::color(SystemColor::Gray));
    m_pageControl->setPageIndicatorTintColor(SystemColors::color(SystemColor::Gray5));
  }
  update();
}

void ViewControllerPhotoPaymentOnboarding::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), SystemColors::color(SystemColor::Background));
}
