// Every colour of the library's screens and widgets as a light/dark pair, and which member is in force.
// Twelve pairs have host setters; the others keep the library's defaults. Readers take a colour at the
// moment they style a view, through colour(). Main thread only.
#pragma once

#include <QColor>
#include <QObject>

struct ColorPair {
  QColor light;
  QColor dark;
};

class ColorConfiguration : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    Primary,
    OnPrimary,
    Secondary,
    OnSecondary,
    ScanButtonsLayoutBackground,
    ScanButtonsForeground,
    ScanPolygon,
    BottomBarBackground,
    SurfaceBelowImage,
    BottomBarForeground,
    FilterBottomBarBackground,
    TopBarBackground,
    TopBarForeground,
    TopBarTitle,
    Error,
    PhotoPaymentErrorBackground,
    PhotoPaymentIcon,
  };
  static constexpr int kRoleCount = 17;

  Q_INVOKABLE explicit ColorConfiguration(QObject* parent = nullptr);

  Q_INVOKABLE void setColorPrimary(const QColor& light, const QColor& dark) { set(Role::Primary, light, dark); }
  Q_INVOKABLE void setColorOnPrimary(const QColor& light, const QColor& dark) { set(Role::OnPrimary, light, dark); }
  Q_INVOKABLE void setColorSecondary(const QColor& light, const QColor& dark) { set(Role::Secondary, light, dark); }
  Q_INVOKABLE void setColorOnSecondary(const QColor& light, const QColor& dark) { set(Role::OnSecondary, light, dark); }
  Q_INVOKABLE void setColorScanButtonsLayoutBackground(const QColor& light, const QColor& dark) {
    set(Role::ScanButtonsLayoutBackground, light, dark);
  }
  Q_INVOKABLE void setColorScanButtonsForeground(const QColor& light, const QColor& dark) {
    set(Role::ScanButtonsForeground, light, dark);
  }
  Q_INVOKABLE void setColorScanPolygon(const QColor& light, const QColor& dark) { set(Role::ScanPolygon, light, dark); }
  Q_INVOKABLE void setColorBottomBarBackground(const QColor& light, const QColor& dark) {
    set(Role::BottomBarBackground, light, dark);
  }
  Q_INVOKABLE void setColorBottomBarForeground(const QColor& light, const QColor& dark) {
    set(Role::BottomBarForeground, light, dark);
  }
  Q_INVOKABLE void setColorTopBarBackground(const QColor& light, const QColor& dark) {
    set(Role::TopBarBackground, light, dark);
  }
  Q_INVOKABLE void setColorTopBarForeground(const QColor& light, const QColor& dark) {
    set(Role::TopBarForeground, light, dark);
  }
  Q_INVOKABLE void setColorTopBarTitle(const QColor& light, const QColor& dark) { set(Role::TopBarTitle, light, dark); }

  // The dark member when hasDarkMode is set, else the light one.
  QColor colour(Role role) const;
  const ColorPair& pair(Role role) const { return m_pairs[static_cast<int>(role)]; }

  // Written by the flow container to follow the interface style; not a host setting.
  bool hasDarkMode = false;

 private:
  void set(Role role, const QColor& light, const QColor& dark) { m_pairs[static_cast<int>(role)] = {light, dark}; }

  ColorPair m_pairs[kRoleCount];
};
