/*
 * Shows the current scan configuration's onboarding items as a swipeable pager with page dots and
 * a button bar. The constructor reads the items once, and viewDidLoad builds one cell per item,
 * then sets the first page's buttons without animation. Next, back and a swipe's target offset all
 * change the page through setCurrentIndex, which retitles the next button at once. When the skip
 * button must appear or go, the bar is animated: the layout works out where the buttons end, is
 * then disabled while a QVariantAnimation moves every button and fades skip, and is re-enabled
 * when the animation finishes.
 */
#include "ui/shared/ViewControllerPhotoPaymentOnboarding.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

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

// Pixel distances of the bottom of the screen: the bar keeps kBarInset from the safe area's sides
// and kBarBottom above its bottom, and the dots sit kPageControlGap above the bar.
constexpr int kBarInset = 16;
constexpr int kBarBottom = 32;
constexpr int kBarSpacing = 16;
constexpr int kPageControlHeight = 50;
constexpr int kPageControlGap = 48;

}  // namespace

ViewControllerPhotoPaymentOnboarding::ViewControllerPhotoPaymentOnboarding(std::function<void()> completionHandler)
    : m_completionHandler(std::move(completionHandler)) {
  setObjectName("photoPaymentOnboarding");
  // Without a configuration or an onboarding, m_onboarding stays null: there are no pages, and
  // every button gets an empty title and no image.
  if (BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration()) m_onboarding = config->onboarding();
  if (m_onboarding) m_dataSet = m_onboarding->items();
  setModalPresentationStyle(PresentationStyle::FullScreen);
}

int ViewControllerPhotoPaymentOnboarding::numberOfItemsInSection(int) const { return static_cast<int>(m_dataSet.size()); }

// A null button clears both title and image; an icon that fails to load leaves the image null, and
// only a loaded image is checked for its size.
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
  // With fewer than two pages, both zero and one, the dots are hidden.
  m_pageControl->setNumberOfPages(numberOfItemsInSection(0));
  m_pageControl->setCurrentPage(0);
  m_pageControl->setHidden(numberOfItemsInSection(0) < 2);

  m_collectionView = new SnappingPager(this);
  m_collectionView->setObjectName("onboardingCollectionView");
  m_collectionView->viewport()->setObjectName("onboardingPager");
  QList<QWidget*> cells;
  // Every page's cell is made up front and handed to the pager at once, in the order of the items.
  for (const VelunoraListItem* item : m_dataSet) {
    auto* cell = new PhotoPaymentOnboardingCell();
    cell->setObjectName("PhotoPaymentOnboardingCell");
    cell->configure(item);
    cells.append(cell);
  }
  m_collectionView->setPages(cells);
  connect(m_collectionView, &SnappingPager::willEndDragging, this,
          &ViewControllerPhotoPaymentOnboarding::scrollViewWillEndDragging);

  m_buttonsAnimation = new QVariantAnimation(this);
  m_buttonsAnimation->setStartValue(0.0);
  m_buttonsAnimation->setEndValue(1.0);
  m_buttonsAnimation->setDuration(kButtonsAnimationMs);
  m_buttonsAnimation->setEasingCurve(QEasingCurve::InOutQuad);
  connect(m_buttonsAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& progress) { stepButtonsAnimation(progress.toDouble()); });
  connect(m_buttonsAnimation, &QVariantAnimation::finished, this,
          &ViewControllerPhotoPaymentOnboarding::finishButtonsAnimation);

  // Colours come first so the dots are tinted before the first layout; the geometry is then set
  // directly because the widgets have only just been made.
  traitCollectionDidChange();
  viewDidLayoutSubviews();
  // Not on screen yet: the first page's buttons stand at once.
  updateButtons(false);
}

// Lays out from the bottom up, e.g. for a safe area of 390 x 800 at the origin and a 50 px high
// next button: barTop = 800 - 32 - 50 = 718, the bar is 358 wide, dotsTop = 718 - 48 - 50 = 620,
// and the pager gets the top 620 px.
void ViewControllerPhotoPaymentOnboarding::viewDidLayoutSubviews() {
  // Before viewDidLoad none of the widgets exist.
  if (!m_buttonsBar) return;
  const QRect safe = DeviceTraits::safeAreaRect(this);
  const int barWidth = safe.width() - 2 * kBarInset;
  const int barHeight = m_nextButton->sizeHint().height();
  const int barTop = safe.bottom() + 1 - kBarBottom - barHeight;
  m_buttonsBar->setGeometry(safe.left() + kBarInset, barTop, barWidth, barHeight);
  const int dotsWidth = qMin(safe.width(), m_pageControl->sizeHint().width());
  const int dotsTop = barTop - kPageControlGap - kPageControlHeight;
  m_pageControl->setGeometry(safe.center().x() + 1 - dotsWidth / 2, dotsTop, dotsWidth, kPageControlHeight);
  // qMax keeps the pager's height at zero or more when the safe area is too short for the bar and
  // the dots.
  m_collectionView->setGeometry(safe.left(), safe.top(), safe.width(), qMax(0, dotsTop - safe.top()));
}

void ViewControllerPhotoPaymentOnboarding::setCurrentIndex(int64_t index) {
  m_currentIndex = index;
  updateButtons(true);
}

void ViewControllerPhotoPaymentOnboarding::updateButtons(bool animated) {
  if (!m_pageControl) return;
  m_pageControl->setCurrentPage(static_cast<int>(m_currentIndex));
  // With no items, last is false for index 0, so the next title comes from buttonNext and skip
  // stays shown.
  const bool last = numberOfItemsInSection(0) == m_currentIndex + 1;
  applyButton(m_nextButton, m_onboarding ? (last ? m_onboarding->buttonFinish() : m_onboarding->buttonNext()) : nullptr);
  if (animated) {
    animateSkipButton(!last);
    return;
  }
  // QVariantAnimation::stop does not emit finished, so the end state is set here and
  // finishButtonsAnimation is called directly to give the layout back its control.
  m_buttonsAnimation->stop();
  m_skipShown = !last;
  finishButtonsAnimation();
}

void ViewControllerPhotoPaymentOnboarding::animateSkipButton(bool shown) {
  // Already there, or on its way there.
  if (shown == m_skipShown) return;
  m_skipShown = shown;
  const QWidgetList buttons = m_backButton ? QWidgetList{m_skipButton, m_backButton, m_nextButton}
                                           : QWidgetList{m_skipButton, m_nextButton};
  // A change of mind half-way starts from where the buttons stand; a skip button that comes back grows
  // from nothing at the bar's leading edge, and shrinks to it when it goes.
  const QRect collapsed(0, 0, 0, m_buttonsBar->height());
  const bool wasVisible = !m_skipButton->isHidden();
  // If an animation is already running, the effect still exists and the fade restarts from its
  // present opacity; otherwise it starts fully visible or fully hidden.
  m_skipOpacityFrom = m_skipOpacity ? m_skipOpacity->opacity() : (wasVisible ? 1.0 : 0.0);
  m_buttonsTravel.clear();
  for (QWidget* button : buttons) {
    // Each button starts where it stands now, except a hidden skip button, which starts collapsed.
    m_buttonsTravel.append({button, button == m_skipButton && !wasVisible ? collapsed : button->geometry(), QRect()});
  }

  // The bar's own layout tells where the buttons end.
  m_skipButton->setHidden(!shown);
  // Turning the layout on with skip's new visibility moves every button to its final place, and
  // that place is read as the end; a skip button that is going away ends collapsed instead.
  m_buttonsLayout->setEnabled(true);
  m_buttonsLayout->invalidate();
  m_buttonsLayout->activate();
  for (ButtonTravel& travel : m_buttonsTravel) {
    travel.to = travel.button == m_skipButton && !shown ? collapsed : travel.button->geometry();
  }

  // Until the end the animation lays out the bar, with the skip button on screen however it ends.
  m_buttonsLayout->setEnabled(false);
  m_skipButton->setHidden(false);
  if (!m_skipOpacity) {
    m_skipOpacity = new QGraphicsOpacityEffect(m_skipButton);
    m_skipButton->setGraphicsEffect(m_skipOpacity);
  }
  // Activating the layout moved the buttons to their ends, so step 0 puts them back at their
  // starts before the animation runs from the beginning.
  m_buttonsAnimation->stop();
  stepButtonsAnimation(0);
  m_buttonsAnimation->start();
}

void ViewControllerPhotoPaymentOnboarding::stepButtonsAnimation(double progress) {
  // Linear and rounded, on the eased progress: from 0 to 120 at progress 0.5 gives 60.
  const auto between = [progress](int from, int to) { return from + qRound((to - from) * progress); };
  for (const ButtonTravel& travel : m_buttonsTravel) {
    travel.button->setGeometry(between(travel.from.left(), travel.to.left()), between(travel.from.top(), travel.to.top()),
                               between(travel.from.width(), travel.to.width()),
                               between(travel.from.height(), travel.to.height()));
  }
  // The opacity moves from m_skipOpacityFrom towards 1 when skip is shown, or towards 0 when it is
  // hidden.
  if (m_skipOpacity) m_skipOpacity->setOpacity(m_skipOpacityFrom + ((m_skipShown ? 1.0 : 0.0) - m_skipOpacityFrom) * progress);
}

void ViewControllerPhotoPaymentOnboarding::finishButtonsAnimation() {
  if (m_skipOpacity) {
    // Per Qt, setGraphicsEffect(nullptr) deletes the installed effect, so only the pointer is
    // cleared here.
    m_skipButton->setGraphicsEffect(nullptr);
    m_skipOpacity = nullptr;
  }
  m_buttonsTravel.clear();
  m_skipButton->setHidden(!m_skipShown);
  m_buttonsLayout->setEnabled(true);
  m_buttonsLayout->invalidate();
  m_buttonsLayout->activate();
}

void ViewControllerPhotoPaymentOnboarding::nextButtonClicked() {
  // Also true with no items (0 + 1 >= 0), so next then ends the onboarding.
  if (m_currentIndex + 1 >= numberOfItemsInSection(0)) {
    close();
    return;
  }
  m_collectionView->scrollToItem(static_cast<int>(m_currentIndex + 1), true);
  setCurrentIndex(m_currentIndex + 1);
}

void ViewControllerPhotoPaymentOnboarding::backButtonClicked() {
  // On the first page, back does nothing.
  if (m_currentIndex == 0) return;
  setCurrentIndex(m_currentIndex - 1);
  m_collectionView->scrollToItem(static_cast<int>(m_currentIndex), true);
}

void ViewControllerPhotoPaymentOnboarding::skipButtonClicked() { close(); }

void ViewControllerPhotoPaymentOnboarding::close() {
  // Repeated clicks, for example on skip and then next during the dismissal, dismiss the screen
  // and run the completion only once.
  if (m_finished) return;
  m_finished = true;
  // The lambda holds its own copy of the handler, so it does not read the member after the
  // dismissal.
  std::function<void()> completion = m_completionHandler;
  dismiss(false, [completion] {
    if (completion) completion();
  });
}

void ViewControllerPhotoPaymentOnboarding::scrollViewWillEndDragging(double, int* targetContentOffsetX) {
  const int width = m_collectionView->viewport()->width();
  // No width, no page to tell: the page stays.
  if (width <= 0) return;
  // Integer division: an offset of 780 in a 390-wide view gives page 2, and 500 gives page 1.
  setCurrentIndex(*targetContentOffsetX / width);
}

void ViewControllerPhotoPaymentOnboarding::viewWillTransition(const QSize&) {
  // The page is saved before the relayout and scrolled back without animation once the pager's
  // layout is rebuilt for the new size.
  const int64_t shown = m_currentIndex;
  viewDidLayoutSubviews();
  m_collectionView->invalidateLayout();
  m_collectionView->scrollToItem(static_cast<int>(shown), false);
}

void ViewControllerPhotoPaymentOnboarding::traitCollectionDidChange() {
  // Stores the appearance's dark mode in the current colour configuration before colours are
  // applied again.
  CurrentValues::currentColorConfiguration()->hasDarkMode = Appearance::instance().isDark();
  // The dots exist only after viewDidLoad, which also calls this method.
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
