/*
 * Holds one light/dark colour pair per role in an array indexed by the role's enum position,
 * filled with the library's defaults at construction. The header's setters overwrite single
 * entries, and colour() picks a member by hasDarkMode at the moment it is called.
 */
#include "ui/public/ColorConfiguration.h"

namespace {

const QColor kGreen(76, 175, 80);
const QColor kWhite = Qt::white;
const QColor kBlack = Qt::black;
// Pure white at 0.87 alpha, the dark-mode colour of the top bar's text and title.
const QColor kWhiteHighEmphasis = QColor::fromRgbF(1, 1, 1, 0.87f);

}  // namespace

// The entries must stay in the order of Role and number kRoleCount (17), because pair() reads
// m_pairs[static_cast<int>(role)]; a new role needs its pair at the matching position.
ColorConfiguration::ColorConfiguration(QObject* parent)
    : QObject(parent),
      m_pairs{
          {kGreen, kGreen},                                // Primary
          {kWhite, kBlack},                                // OnPrimary
          {kGreen, kGreen},                                // Secondary
          {kWhite, kBlack},                                // OnSecondary
          {QColor(18, 18, 18), QColor(18, 18, 18)},        // ScanButtonsLayoutBackground
          {kWhite, kWhite},                                // ScanButtonsForeground
          {kGreen, kGreen},                                // ScanPolygon
          {kWhite, QColor(33, 33, 33)},                    // BottomBarBackground
          {QColor(233, 233, 233), QColor(9, 9, 9)},        // SurfaceBelowImage
          {QColor(50, 50, 50), QColor(190, 190, 190)},     // BottomBarForeground
          {kWhite, QColor(40, 40, 40)},                    // FilterBottomBarBackground
          {kGreen, QColor(42, 42, 42)},                    // TopBarBackground
          {kWhite, kWhiteHighEmphasis},                    // TopBarForeground
          {kWhite, kWhiteHighEmphasis},                    // TopBarTitle
          {QColor(176, 0, 32), QColor(176, 0, 32)},        // Error
          {QColor(218, 198, 201), QColor(79, 21, 30)},     // PhotoPaymentErrorBackground
          {QColor(132, 38, 49), QColor(207, 102, 121)},    // PhotoPaymentIcon
      } {}

QColor ColorConfiguration::colour(Role role) const {
  const ColorPair& p = pair(role);
  return hasDarkMode ? p.dark : p.light;
}
