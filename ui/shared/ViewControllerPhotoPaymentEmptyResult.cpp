/*
 * Shows the result screen for a photo payment scan that found nothing: a warning bar, a
 * useful-tips heading, a table of tips, and a repeat button at the bottom. The tips and the repeat
 * button's title and icon come from the current configuration's empty-result screen, when it is a
 * photo payment configuration; otherwise both are left empty. Closing dismisses the navigation
 * flow and then cancels it; repeating frees the scanned pages off the main thread and then goes
 * back to scanning.
 */
#include "ui/shared/ViewControllerPhotoPaymentEmptyResult.h"

#include <QLabel>
#include <QPainter>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/TextColor.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/PrimaryButton.h"
#include "ui/shared/ScanTipsCell.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/ShrinkToFitLabel.h"

namespace {

constexpr int kErrorBarMaxHeight = 70;
constexpr int kErrorImageSide = 24;
constexpr int kErrorLabelMargin = 8;

}  // namespace

ViewControllerPhotoPaymentEmptyResult::ViewControllerPhotoPaymentEmptyResult(bool fromExternalImport)
    : fromExternalImport(fromExternalImport) {
  setObjectName("photoPaymentEmptyResult");
}

EmptyResultScreen* ViewControllerPhotoPaymentEmptyResult::content() {
  auto* payment = qobject_cast<PhotoPaymentConfiguration*>(CurrentValues::currentScanConfiguration());
  // Null whenever the current scan configuration is not a photo payment one or has no empty-result
  // screen.
  return payment ? payment->emptyResultScreen() : nullptr;
}

void ViewControllerPhotoPaymentEmptyResult::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);

  auto* close = new BarButtonItem();
  close->setObjectName("closeEmptyResultButton");
  close->setTitle(QString());
  // The close item shows only the cross icon, tinted in the top bar's foreground colour.
  close->setImage(Helper::image("cross"));
  close->setTintColor(CurrentValues::colour(ColorConfiguration::Role::TopBarForeground));
  connect(close, &QToolButton::clicked, this, [this, close] { closeItemClicked(close); });
  setLeftBarItems({close});

  m_errorContainerView = new QWidget(this);
  m_errorContainerView->setObjectName("errorContainerView");
  m_errorContainerView->setAutoFillBackground(true);
  m_errorImageView = new ImageView(m_errorContainerView);
  m_errorImageView->setObjectName("errorImageView");
  m_errorImageView->setContentMode(ImageView::ContentMode::AspectFit);
  m_errorImageView->setImage(Helper::templateImage("warning"));
  m_errorLabel = new ShrinkToFitLabel(Bundle::localizedString("DataExtractionNoResultsWarning"), m_errorContainerView);
  m_errorLabel->setObjectName("errorLabel");
  // Any number of lines, shrinking as far as needed to fit the bar.
  m_errorLabel->setMinimumScaleFactor(0);
  QFont errorFont = m_errorLabel->font();
  errorFont.setPixelSize(15);
  m_errorLabel->setFont(errorFont);

  m_heading = new QLabel(Bundle::localizedString("UsefulTips"), this);
  m_heading->setObjectName("usefulTipsLabel");
  QFont headingFont = m_heading->font();
  headingFont.setPixelSize(16);
  m_heading->setFont(headingFont);
  m_heading->setWordWrap(true);

  m_repeatButton = new PrimaryButton();
  m_repeatButton->setParent(this);
  m_repeatButton->setObjectName("repeatScanEmptyResultButton");
  if (EmptyResultScreen* screen = content(); screen && screen->repeatButton()) {
    const VelunoraButton* repeat = screen->repeatButton();
    m_repeatButton->setTitle(repeat->title);
    // The icon is looked up only when one is named; a size warning is issued only for an image
    // that loaded, and an image that failed to load still clears the normal state.
    if (!repeat->icon.isNull()) {
      const Image icon = Helper::image(repeat->icon);
      if (!icon.isNull()) Helper::warnIconSize(icon, repeat->icon);
      m_repeatButton->setImage(icon);
    }
  }
  connect(m_repeatButton, &QAbstractButton::clicked, this, [this] { repeatScanClicked(m_repeatButton); });

  m_tableView = new TableView(this);
  m_tableView->setObjectName("emptyResultTable");
  m_tableView->estimatedRowHeight = 100;
  m_tableView->setDataSource(this);
  // The screen is its own data source, so the rows come from numberOfRowsInSection and
  // cellForRowAt.
  m_tableView->reloadData();

  applyColors();
  // Laid out once here, since the views did not exist at any earlier layout pass.
  viewDidLayoutSubviews();
}

void ViewControllerPhotoPaymentEmptyResult::viewDidLayoutSubviews() {
  // Does nothing before viewDidLoad, when the views are still null.
  if (!m_tableView) return;
  const int pad = static_cast<int>(padding);
  const QRect safe = DeviceTraits::safeAreaRect(this);
  // The warning bar: as tall as its label needs (with 8 above and below), at most 70.
  const int labelLeft = pad + kErrorImageSide + pad;
  const int labelWidth = qMax(0, safe.width() - labelLeft - pad);
  // Example: a label needing 40 gives a bar 56 high; one needing 60 would be 76 and is capped at
  // 70.
  const int barHeight = qMin(kErrorBarMaxHeight, m_errorLabel->heightForWidth(labelWidth) + 2 * kErrorLabelMargin);
  m_errorContainerView->setGeometry(safe.left(), safe.top(), safe.width(), barHeight);
  m_errorImageView->setGeometry(pad, (barHeight - kErrorImageSide) / 2, kErrorImageSide, kErrorImageSide);
  m_errorLabel->setGeometry(labelLeft, kErrorLabelMargin, labelWidth, barHeight - 2 * kErrorLabelMargin);

  const int innerWidth = safe.width() - 2 * pad;
  const int headingTop = safe.top() + barHeight + pad;
  m_heading->setGeometry(safe.left() + pad, headingTop, innerWidth, m_heading->heightForWidth(innerWidth));
  const int buttonHeight = m_repeatButton->sizeHint().height();
  // QRect's bottom is its last row, so +1 gives the safe area's lower edge, and the button sits
  // one padding above it.
  const int buttonTop = safe.bottom() + 1 - pad - buttonHeight;
  m_repeatButton->setGeometry(safe.left() + pad, buttonTop, innerWidth, buttonHeight);
  const int tableTop = m_heading->geometry().bottom() + 1 + pad;
  // The table fills the gap between the heading and the button, less a padding, and drops to zero
  // height instead of going negative.
  m_tableView->setGeometry(safe.left(), tableTop, safe.width(), qMax(0, buttonTop - pad - tableTop));
}

int ViewControllerPhotoPaymentEmptyResult::numberOfRowsInSection(int) {
  EmptyResultScreen* screen = content();
  // No content means no rows.
  return screen ? static_cast<int>(screen->items().size()) : 0;
}

QWidget* ViewControllerPhotoPaymentEmptyResult::cellForRowAt(int row) {
  // A new cell is made for every row requested.
  auto* cell = new ScanTipsCell(cellReuseIdentifier);
  // QList::value gives a default-built item for a row out of range.
  if (EmptyResultScreen* screen = content()) cell->configure(screen->items().value(row));
  return cell;
}

void ViewControllerPhotoPaymentEmptyResult::traitCollectionDidChange() {
  applyColors();
  update();
}

void ViewControllerPhotoPaymentEmptyResult::applyColors() {
  QPalette bar = m_errorContainerView->palette();
  // The warning bar's background shows through its palette because it fills its background itself.
  bar.setColor(QPalette::Window, CurrentValues::colour(ColorConfiguration::Role::PhotoPaymentErrorBackground));
  m_errorContainerView->setPalette(bar);
  m_errorImageView->setTintColor(CurrentValues::colour(ColorConfiguration::Role::PhotoPaymentIcon));
  TextColor::set(m_errorLabel, SystemColors::color(SystemColor::Label));
  TextColor::set(m_heading, SystemColors::color(SystemColor::Label));
}

void ViewControllerPhotoPaymentEmptyResult::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), CurrentValues::colour(ColorConfiguration::Role::SurfaceBelowImage));
}

void ViewControllerPhotoPaymentEmptyResult::closeItemClicked(QObject*) {
  auto* container = qobject_cast<NavigationControllerVelunora*>(navigationContainer());
  if (!container) return;
  // Guards the container, which may be gone by the time the dismissal finishes.
  QPointer<NavigationControllerVelunora> flow(container);
  Presenter::dismiss(container, true, [flow] {
    // Cancels only after the dismissal animation has ended.
    if (flow) flow->cancel();
  });
}

void ViewControllerPhotoPaymentEmptyResult::repeatScanClicked(QObject* sender) {
  // Disabled at once so a second tap cannot start a second repeat while the pages are freed.
  if (auto* button = qobject_cast<QWidget*>(sender)) button->setEnabled(false);
  Dispatch::Context self(this);
  Dispatch::global([self, fromExternalImport = fromExternalImport] {
    // The pages of the failed attempt go.
    CoreApi::current().libFreeAllScannedPages();
    // Navigation is done back on the main thread once the pages are gone.
    Dispatch::main(self, [self, fromExternalImport] {
      auto* screen = static_cast<ViewControllerPhotoPaymentEmptyResult*>(self.data());
      NavigationContainer* container = screen->navigationContainer();
      if (!container) return;
      if (!fromExternalImport) {
        // A scan that came from the live camera returns to the root of the flow.
        container->popToRoot(true);
        return;
      }
      // An imported scan has no camera screen in its stack, so the stack is replaced by a new scan
      // screen, if one can be made.
      if (Screen* scan = ScreenFactories::makeScan()) container->setScreens({scan}, true);
    });
  });
}
