/*
 * Unit tests of the shared widgets: the themed buttons, the badge, the image-above-text button,
 * the title label, the padding label, the tab bar items, the labelled switch and one colour.
 * WidgetTest resets CurrentValues in SetUp and clears the title text size and dark-mode flag in
 * TearDown, because the tests change that shared configuration. Tests that set the appearance or
 * colours put those back themselves. drawsColour checks grabbed images for a colour, and icon
 * gives a plain black square to tint.
 */
#include <QApplication>
#include <QLabel>

#include <cstdlib>

#include "platform/kit/Appearance.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Switch.h"
#include "platform/testing/InkRows.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/BadgeButton.h"
#include "ui/shared/Colors.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LabeledUISwitch.h"
#include "ui/shared/PaddingLabel.h"
#include "ui/shared/PrimaryButton.h"
#include "ui/shared/SecondaryButton.h"
#include "ui/shared/VelunoraTabBar.h"
#include "ui/shared/VelunoraTitleLabel.h"

namespace {

class WidgetTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    CurrentValues::resetForTest();
  }
  void TearDown() override {
    CurrentValues::currentTextConfiguration()->textSizeTitle = QVariant();
    CurrentValues::currentColorConfiguration()->hasDarkMode = false;
    UiHarness::TearDown();
  }
  // Whether a drawn pixel of image is colour (within a small distance per channel, for antialiasing).
  static bool drawsColour(const QImage& image, const QColor& colour) {
    // Scans every pixel and stops at the first whose red, green and blue each differ by less than
    // 40; for example, (230,20,30) matches red (255,0,0) with differences 25, 20 and 30.
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
            std::abs(c.blue() - colour.blue()) < 40) {
          return true;
        }
      }
    }
    return false;
  }
  // An opaque black square of the given side, so untinted pixels show up as black.
  static Image icon(int side) {
    QImage pixels(side, side, QImage::Format_ARGB32);
    pixels.fill(Qt::black);
    return Image(pixels);
  }
};

TEST_F(WidgetTest, ThemedButtonTitleGoesToNormalStateAndSpacingFollowsImageAndTitle) {
  PrimaryButton button;
  // A title set for the highlighted state is still read back from title(), so it also lands in the
  // normal state.
  button.setTitle("Done", ThemedButton::State::Highlighted);
  EXPECT_EQ(button.title(), "Done");

  PrimaryButton imageFirst;
  // An image alone gives no spacing and is taken as a template image.
  imageFirst.setImage(icon(20));
  EXPECT_EQ(imageFirst.spacing(), 0);
  EXPECT_TRUE(imageFirst.image(ThemedButton::State::Normal).isTemplate());
  // With both image and title, the 16 spacing is split in half: the image moves 8 left and the
  // title 8 right.
  imageFirst.setTitle("Import");
  EXPECT_EQ(imageFirst.spacing(), 16);
  EXPECT_EQ(imageFirst.imageEdgeInsets(), QMarginsF(-8, 0, 8, 0));
  EXPECT_EQ(imageFirst.titleEdgeInsets(), QMarginsF(8, 0, -8, 0));
  // Setting the title again after the direction change recomputes the insets, which come out
  // mirrored.
  imageFirst.setLayoutDirection(Qt::RightToLeft);
  imageFirst.setTitle("Import");
  EXPECT_EQ(imageFirst.imageEdgeInsets(), QMarginsF(8, 0, -8, 0));
  // Removing either the title or the image drops the spacing back to 0.
  imageFirst.setTitle(QString());
  EXPECT_EQ(imageFirst.spacing(), 0);
  imageFirst.setTitle("Import");
  imageFirst.setImage(Image());
  EXPECT_EQ(imageFirst.spacing(), 0);
}

TEST_F(WidgetTest, ThemedButtonsTakeTheCurrentColoursAndFollowTheAppearance) {
  // Red for light and blue for dark; the pixel at (60,4) of the 120x44 button shows the fill.
  CurrentValues::currentColorConfiguration()->setColorPrimary(Qt::red, Qt::blue);
  PrimaryButton primary;
  primary.setTitle("OK");
  primary.resize(120, 44);
  window()->show();
  EXPECT_EQ(primary.grab().toImage().pixelColor(60, 4), QColor(Qt::red));
  CurrentValues::currentColorConfiguration()->hasDarkMode = true;
  Appearance::instance().setStyle(Appearance::Style::Dark);
  EXPECT_EQ(primary.grab().toImage().pixelColor(60, 4), QColor(Qt::blue));
  Appearance::instance().setStyle(Appearance::Style::Light);
  // Sets both appearances' primary colour to (76,175,80) for the tests after this one.
  CurrentValues::currentColorConfiguration()->setColorPrimary(QColor(76, 175, 80), QColor(76, 175, 80));
}

// The themed buttons' titles are drawn in the phone's button size whatever the host's application
// font is (a desktop's default font is 12 pixels high): their text fills the button as on the phone.
TEST_F(WidgetTest, ThemedButtonTitleKeepsItsSizeUnderASmallApplicationFont) {
  // The application font is kept here so it can be restored at the end.
  const QFont pinned = QApplication::font();
  QList<int> inkHeights;
  // Builds the button under a 12-pixel and a 17-pixel application font; both times the title must
  // come out at 15 pixels with the same ink height.
  for (int applicationSize : {12, 17}) {
    QFont font = pinned;
    font.setPixelSize(applicationSize);
    QApplication::setFont(font);
    PrimaryButton button;
    button.setTitle("Scan again");
    button.resize(358, button.sizeHint().height());
    const QImage picture = button.grab().toImage();
    // Inside the rounded corners, from the button's own colour.
    const InkRows title = inkRows(picture, picture.rect().adjusted(16, 2, -16, -2), 150);
    ASSERT_TRUE(title.any()) << applicationSize;
    inkHeights.append(title.height());
    EXPECT_EQ(button.font().pixelSize(), 15) << applicationSize;
    // Cap height and descender of the title against the button's height: about two fifths.
    EXPECT_GE(title.height() * 10, button.height() * 3) << applicationSize;
  }
  QApplication::setFont(pinned);
  EXPECT_EQ(inkHeights[0], inkHeights[1]);
}

TEST_F(WidgetTest, BadgeIsACircleOfAtLeast18OrACapsuleNeverNarrowerThanTall) {
  // A 64x64 button with 12 margins starts with its badge hidden.
  BadgeButton button(true, QMargins(12, 12, 12, 12));
  button.resize(64, 64);
  EXPECT_TRUE(button.badgeLabel()->isHidden());
  // One-character badges are circles and the four-character one is wider than tall. Each is
  // centred on the button's top-right corner; for example, an 18-high badge sits at y -9 and at x
  // 64 minus half its width.
  for (const char* text : {"1", "7", "12", "1234"}) {
    SCOPED_TRACE(text);
    button.updateBadge(text);
    const QRect badge = button.badgeLabel()->geometry();
    EXPECT_FALSE(button.badgeLabel()->isHidden());
    EXPECT_GE(badge.height(), 18);
    EXPECT_GE(badge.width(), badge.height());
    if (QString(text).size() == 1) {
      EXPECT_EQ(badge.width(), badge.height());
    }
    if (QString(text).size() == 4) {
      EXPECT_GT(badge.width(), badge.height());
    }
    EXPECT_EQ(badge.x(), 64 - badge.width() / 2);
    EXPECT_EQ(badge.y(), -badge.height() / 2);
  }
  // Empty text hides the badge again.
  button.updateBadge(QString());
  EXPECT_TRUE(button.badgeLabel()->isHidden());
}

TEST_F(WidgetTest, BadgeShowsAboveItsButtonOutsideTheButtonsRectangle) {
  // The badge is parented to the button's parent bar, so it can draw outside the button's
  // rectangle. Its geometry is in bar coordinates: x 364 minus half its width for a button at x
  // 300 that is 64 wide.
  auto* bar = new QWidget(window());
  bar->setGeometry(0, 100, 390, 120);
  auto* button = new BadgeButton(true, QMargins(12, 12, 12, 12));
  button->setParent(bar);
  button->setGeometry(300, 40, 64, 64);
  button->updateBadge("3");
  bar->show();
  window()->show();
  const QRect badge = button->badgeLabel()->geometry();
  EXPECT_EQ(button->badgeLabel()->parentWidget(), bar);
  EXPECT_EQ(badge.x(), 300 + 64 - badge.width() / 2) << "centred on the top right corner";
  EXPECT_EQ(badge.y(), 40 - badge.height() / 2);
  // Drawn where the button is not: above its top edge, red.
  const QImage pixels = bar->grab().toImage();
  // At x 364, two rows into the badge and above the button's top edge, the pixel is red.
  EXPECT_EQ(pixels.pixelColor(364, 40 - badge.height() / 2 + 2), QColor(Qt::red));
  // Moving the button to x 200 moves the badge to 264 minus half its width; hiding and showing the
  // button hides and shows the badge with it.
  button->move(200, 50);
  EXPECT_EQ(button->badgeLabel()->geometry().x(), 264 - badge.width() / 2);
  button->hide();
  EXPECT_TRUE(button->badgeLabel()->isHidden());
  button->show();
  EXPECT_TRUE(button->badgeLabel()->isVisible());
  button->updateBadge(QString());
  EXPECT_TRUE(button->badgeLabel()->isHidden());
  // The QPointer turns null when the label is deleted, showing the badge is destroyed with its
  // button even though it is the bar's child.
  QPointer<QLabel> label = button->badgeLabel();
  delete button;
  EXPECT_TRUE(label.isNull()) << "the badge goes with its button";
}

TEST_F(WidgetTest, IconWithoutANameIsHiddenForGood) {
  // Once given an empty icon name, the image view stays hidden even when a name follows. The
  // caption, by contrast, hides for empty text and shows again for "Light", at 12 pixels.
  ButtonImageAboveText button(false, QMargins(), Qt::white, QColor());
  button.setIcon(QString());
  EXPECT_TRUE(button.imgView()->isHidden());
  button.setIcon("camera");
  EXPECT_TRUE(button.imgView()->isHidden());
  button.setText("");
  EXPECT_TRUE(button.label()->isHidden());
  button.setText("Light");
  EXPECT_FALSE(button.label()->isHidden());
  EXPECT_EQ(button.label()->font().pixelSize(), 12);
}

TEST_F(WidgetTest, SelectedColoursAndTint) {
  // Selected colours tint the icon green and draw the caption in green, with no black.
  ButtonImageAboveText torch(true, QMargins(), Qt::white, Qt::green);
  torch.setText("Light");
  torch.resize(80, 60);
  torch.setSelectedColors(true);
  EXPECT_EQ(torch.imgView()->tintColor(), QColor(Qt::green));
  // The caption as drawn, not the palette's value: a label in a button draws with ButtonText.
  const QImage selected = torch.label()->grab().toImage();
  EXPECT_TRUE(drawsColour(selected, Qt::green));
  EXPECT_FALSE(drawsColour(selected, Qt::black));
  // Changing colorTint and applying it again retints both the icon and the border to yellow.
  torch.colorTint = Qt::yellow;
  torch.applyTintColor();
  EXPECT_EQ(torch.imgView()->tintColor(), QColor(Qt::yellow));
  EXPECT_EQ(torch.borderColour(), QColor(Qt::yellow));
}

TEST_F(WidgetTest, TitleLabelShrinksOnlyWithoutAConfiguredSize) {
  // Without a configured title size, the label is bold, 17 pixels and white, and may shrink to
  // 9/17 of its size. A long unbroken title in 120x80 is therefore fitted at between 9 and 16
  // pixels.
  VelunoraTitleLabel shrinking(false);
  EXPECT_TRUE(shrinking.font().bold());
  EXPECT_EQ(shrinking.font().pixelSize(), 17);
  EXPECT_DOUBLE_EQ(shrinking.minimumScaleFactor(), 9.0 / 17.0);
  EXPECT_EQ(shrinking.palette().color(QPalette::WindowText), QColor(Qt::white));
  shrinking.setText("Averyveryverylongdocumenttitlewithoutanyspaces");
  shrinking.resize(120, 80);
  EXPECT_LT(shrinking.fittedFont().pixelSize(), 17);
  EXPECT_GE(shrinking.fittedFont().pixelSize(), 9);
  // sizeThatFits returns the proposed 50x30 unchanged.
  EXPECT_EQ(shrinking.sizeThatFits(QSize(50, 30)), QSize(50, 30));

  // The label built with true under a configured size of 20 keeps 20 pixels and a scale factor of
  // 1; TearDown clears the size.
  CurrentValues::currentTextConfiguration()->textSizeTitle = 20.0;
  VelunoraTitleLabel fixed(true);
  fixed.setText(shrinking.text());
  fixed.resize(120, 80);
  EXPECT_EQ(fixed.fittedFont().pixelSize(), 20);
  EXPECT_DOUBLE_EQ(fixed.minimumScaleFactor(), 1.0);
  EXPECT_EQ(fixed.palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(WidgetTest, TitleLabelTakesTheDarkTitleColourOnAnAppearanceChange) {
  // Black for light and yellow for dark. The label's palette follows the appearance change without
  // any call on the label; the last line restores white and 87% white for the following tests.
  CurrentValues::currentColorConfiguration()->setColorTopBarTitle(Qt::black, Qt::yellow);
  VelunoraTitleLabel label(false);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::black));
  CurrentValues::currentColorConfiguration()->hasDarkMode = true;
  Appearance::instance().setStyle(Appearance::Style::Dark);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::yellow));
  Appearance::instance().setStyle(Appearance::Style::Light);
  CurrentValues::currentColorConfiguration()->setColorTopBarTitle(Qt::white, QColor::fromRgbF(1, 1, 1, 0.87f));
}

TEST_F(WidgetTest, PaddingLabelAddsItsInsets) {
  PaddingLabel padded;
  QLabel plain;
  padded.setText("3/12");
  plain.setText("3/12");
  // The padding adds 16 in all to the width and to the height of a plain QLabel with the same
  // text.
  EXPECT_EQ(padded.sizeHint(), plain.sizeHint() + QSize(16, 16));
}

TEST_F(WidgetTest, TabBarCentresOnlyCaptionlessIcons) {
  VelunoraTabBar bar;
  bar.setParent(window());
  bar.show();
  TabBarItem* iconOnly = bar.addItem(QString(), icon(25), 1);
  TabBarItem* captioned = bar.addItem("Filter", icon(25), 2);
  TabBarItem* captionOnly = bar.addItem("Done", Image(), 3);
  bar.resize(390, 49);
  // Only the captionless icon gets insets, shifting it 6 down; captioned and caption-only items
  // keep none.
  EXPECT_EQ(iconOnly->imageInsets(), QMargins(0, 6, 0, -6));  // (49 - 25) / 4
  EXPECT_EQ(captioned->imageInsets(), QMargins());
  EXPECT_EQ(captionOnly->imageInsets(), QMargins());
}

// An icon in its own colours (black) is drawn in the item's tint, so it stays visible on a dark bar.
TEST_F(WidgetTest, TabBarItemDrawsItsIconInItsTint) {
  VelunoraTabBar bar;
  bar.setParent(window());
  bar.show();
  TabBarItem* item = bar.addItem(QString(), icon(25), 1);
  bar.resize(390, 49);
  item->setTintColor(QColor(190, 190, 190));
  const QImage drawn = item->grab().toImage();
  // The black icon, tinted light grey, must draw grey and no black.
  EXPECT_TRUE(drawsColour(drawn, QColor(190, 190, 190)));
  EXPECT_FALSE(drawsColour(drawn, Qt::black));
}

TEST_F(WidgetTest, LabeledSwitchForwardsItsIdentifierAndToggles) {
  LabeledUISwitch labeled("Automatic capture");
  labeled.setParent(window());
  labeled.show();
  // The identifier is forwarded as the inner switch's object name and is also read back from the
  // labelled switch.
  labeled.setAccessibilityIdentifier("captureModeSwitch");
  EXPECT_EQ(labeled.toggleSwitch()->objectName(), "captureModeSwitch");
  EXPECT_EQ(labeled.accessibilityIdentifier(), "captureModeSwitch");
  labeled.resize(labeled.sizeHint());
  // The label starts 16 pixels right of the switch; the +1 is there because QRect::right() is the
  // last pixel column.
  EXPECT_EQ(labeled.label()->x(), labeled.toggleSwitch()->geometry().right() + 1 + 16);
  EXPECT_FALSE(labeled.toggleSwitch()->isChecked());
  // handleTap is called by name through the meta-object, so it must stay invokable; one tap turns
  // the switch on.
  ASSERT_TRUE(QMetaObject::invokeMethod(&labeled, "handleTap"));
  EXPECT_TRUE(labeled.toggleSwitch()->isChecked());
}

TEST_F(WidgetTest, TranslucentDarkGray) {
  // Grey 45 at alpha 191, about three quarters opaque.
  EXPECT_EQ(Colors::translucentDarkGray(), QColor(45, 45, 45, 191));
}

}  // namespace
