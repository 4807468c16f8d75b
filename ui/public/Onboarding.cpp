/*
 * Holds the introduction's pages and buttons and presents the introduction until a user-defaults
 * mark says it was shown. showIfNeeded checks for items, the mark and a key window, then presents
 * a pager over the top-most screen and writes the mark. reset clears this mark and the hint
 * popup's mark. The setters use adoptRequired for next, finish and skip, and adoptOptional for
 * back and the popup.
 */
#include "ui/public/Onboarding.h"

#include "platform/kit/Presenter.h"
#include "platform/kit/UserDefaults.h"
#include "ui/shared/Adopt.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/Helper.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/SharedListItems.h"
#include "ui/shared/ViewControllerPhotoPaymentOnboarding.h"

Onboarding::Onboarding(QObject* parent)
    : QObject(parent),
      m_buttonNext(new VelunoraButton(Bundle::localizedString("Next"), QString(), this)),
      m_buttonFinish(new VelunoraButton(Bundle::localizedString("LetsGo"), QString(), this)),
      m_buttonSkip(new VelunoraButton(Bundle::localizedString("Skip"), QString(), this)),
      m_scanHintPopup(new ScanHintPopup(this)) {}

const VelunoraListItems& Onboarding::defaultItems() {
  static const VelunoraListItems items = sharedListItems({
      {"Scantip0Title", "Scantip0Message", "photoPaymentSafeHint"},
      {"Scantip1Title", "Scantip1Message", "photoPaymentLightHint"},
      {"Scantip2Title", "Scantip2Message", "photoPaymentFlatHint"},
      {"Scantip3Title", "Scantip3Message", "photoPaymentDocDetectionHint"},
      {"Scantip4Title", "Scantip4Message", "photoPaymentMultidocHint"},
      {"Scantip5Title", "Scantip5Message", "photoPaymentCheckHint"},
  });
  return items;
}

const VelunoraListItems& Onboarding::defaultItemsPhotoPayment() {
  static const VelunoraListItems items = sharedListItems({
      {"Scantip0Title", "Scantip0Message", "photoPaymentSafeHint"},
      {"Scantip1Title", "Scantip1Message", "photoPaymentLightHint"},
      {"Scantip2Title", "Scantip2Message", "photoPaymentFlatHint"},
      {"Scantip3Title", "Scantip3Message", "photoPaymentDocDetectionHint"},
      {"Scantip4Title", "Scantip4Message", "photoPaymentMultidocHint"},
      {"ScantipGiroCodeTitle", "ScantipGiroCodeMessage", "photoPaymentGiroCodeHint"},
      {"Scantip5Title", "Scantip5Message", "photoPaymentCheckHint"},
  });
  return items;
}

void Onboarding::reset(bool onboarding, bool scanHintPopup) {
  if (onboarding) UserDefaults::setBool(ONBOARDING_SHOWN_KEY, false);
  // Only the hint's mark is cleared; the popup object and its texts are kept.
  if (scanHintPopup) UserDefaults::setBool(ScanHintPopup::kShownKey, false);
}

bool Onboarding::showIfNeeded(NavigationControllerVelunora* flow) {
  // Each early return leaves the mark unset, so a later call can try again.
  if (items().isEmpty()) return false;
  if (UserDefaults::boolForKey(ONBOARDING_SHOWN_KEY)) return false;
  QWidget* window = activeKeyWindow();
  if (!window) return false;
  // A QPointer is captured instead of the raw flow, so closing the introduction after the flow was
  // deleted presents nothing.
  QPointer<NavigationControllerVelunora> pending(flow);
  auto* pager = new ViewControllerPhotoPaymentOnboarding([pending] {
    if (pending) pending->presentOnTop();
  });
  // The pager is presented over the top-most presented screen if there is one, else over the
  // window itself, so it appears above whatever is already shown.
  Screen* top = Presenter::topMostPresented(window);
  if (!Presenter::present(top ? static_cast<QWidget*>(top) : window, pager, true)) {
    // A refused presentation leaves the pager unowned, so it is deleted here and the mark stays
    // unset.
    delete pager;
    return false;
  }
  // Marked when presented, not when finished: a user who leaves during the introduction does not see
  // it again.
  UserDefaults::setBool(ONBOARDING_SHOWN_KEY, true);
  return true;
}

void Onboarding::setButtonNext(VelunoraButton* button) { adoptRequired(this, button, m_buttonNext); }
void Onboarding::setButtonFinish(VelunoraButton* button) { adoptRequired(this, button, m_buttonFinish); }
void Onboarding::setButtonSkip(VelunoraButton* button) { adoptRequired(this, button, m_buttonSkip); }
void Onboarding::setButtonBack(VelunoraButton* button) { adoptOptional(this, button, m_buttonBack); }
void Onboarding::setScanHintPopup(ScanHintPopup* popup) { adoptOptional(this, popup, m_scanHintPopup); }
