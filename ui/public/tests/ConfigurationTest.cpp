/*
 * Checks the configuration objects a host sees: their defaults, and what they publish to shared
 * state (the scan filter, the auto-capture flag, the core's analyze flags). It also covers the
 * names hosts reach through the meta-object, the light and dark colour pairs, the default guidance
 * lists, and who owns list items and buttons. Each test runs on the harness's stub core, whose
 * call and trace logs the assertions read. String tables are emptied, so each localized default
 * reads as its key, and CurrentValues is reset before and after each test.
 */
#include <QApplication>
#include <QMetaMethod>
#include <QMetaProperty>

#include <memory>
#include <vector>

#include "platform/coreapi/FaultingCore.h"
#include "platform/kit/UserDefaults.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/AnalyzeConfiguration.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/ScanFilter.h"
#include "ui/public/Source.h"
#include "ui/public/VelunoraError.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"

namespace {

class ConfigurationTest : public UiHarness {
 public:
  // Calls the harness first, then empties the string tables so localized defaults read as their
  // keys, and resets CurrentValues so no earlier test's configuration stays published.
  void SetUp() override {
    UiHarness::SetUp();
    Bundle::setEmptyStringTablesForTest(true);
    CurrentValues::resetForTest();
  }
  void TearDown() override {
    // Undone in reverse order of SetUp, so the next test starts from the library's defaults.
    Bundle::setEmptyStringTablesForTest(false);
    CurrentValues::resetForTest();
    UiHarness::TearDown();
  }
  // Keeps only the libAnalyzeConfig entries of the stub core's call log, in call order, so other
  // core calls made by constructors do not disturb the comparisons.
  std::vector<std::string> analyzeCalls() {
    std::vector<std::string> calls;
    for (const std::string& call : core().calls())
      if (call.starts_with("libAnalyzeConfig")) calls.push_back(call);
    return calls;
  }
};

// Building any configuration publishes filter 8 again and turns the shared auto-capture flag on,
// overriding what an earlier configuration or the device setting left. A configuration's own
// autoCapture() does not follow later changes to the shared flag.
TEST_F(ConfigurationTest, EveryNewConfigurationResetsTheSharedCaptureFlagAndFilter) {
  DeviceConfigBridge::shared().setAutomatischAusloesen(false);  // as read from a manual device setting
  DocumentScannerConfiguration a;
  a.setDefaultScanFilter(1);
  a.setAutoCapture(false);
  EXPECT_EQ(CurrentValues::currentScanFilter.load(), 1);
  EXPECT_FALSE(DeviceConfigBridge::shared().automatischAusloesen());

  PhotoPaymentConfiguration b;
  EXPECT_EQ(CurrentValues::currentScanFilter.load(), 8);  // A's flow would now give new pages filter 8
  EXPECT_TRUE(DeviceConfigBridge::shared().automatischAusloesen());

  // The scan screen flipping the shared flag does not change what the configuration reads back.
  a.setAutoCapture(false);
  DeviceConfigBridge::shared().setAutomatischAusloesen(true);
  // Reads back the last value written through setAutoCapture, false, even though the shared flag
  // is now true.
  EXPECT_FALSE(a.autoCapture());
}

TEST_F(ConfigurationTest, DocumentScannerDefaults) {
  DocumentScannerConfiguration config;
  EXPECT_FALSE(config.allowCaptureModeSetting);
  EXPECT_TRUE(config.autoCapture());
  EXPECT_EQ(config.defaultScanFilter(), 8);
  EXPECT_EQ(config.source, 0);
  EXPECT_TRUE(config.sourceImages.isEmpty());
  EXPECT_TRUE(config.autoCrop);
  EXPECT_TRUE(config.multiPage);
  EXPECT_FALSE(config.confirmPages);
  EXPECT_TRUE(config.allowPageEditing);
  EXPECT_FALSE(config.vibrateOnCapture);
  // A document-scan configuration sends no analyze flags to the core, unlike a photo-payment one.
  EXPECT_TRUE(analyzeCalls().empty());
  EXPECT_TRUE(config.textConfig()->textTitleScanPage.isNull());
  EXPECT_TRUE(config.buttonConfig()->buttonEditDelete()->icon.isNull());
  EXPECT_EQ(config.scanTips(), nullptr);
  ASSERT_NE(config.onboarding(), nullptr);
  EXPECT_TRUE(config.onboarding()->items().isEmpty()) << "a document scan shows no introduction by default";
}

TEST_F(ConfigurationTest, PhotoPaymentDefaultsAndItsTwoPushes) {
  PhotoPaymentConfiguration config;
  EXPECT_EQ(config.source, 4);
  EXPECT_FALSE(config.autoCrop);
  EXPECT_TRUE(config.vibrateOnCapture);
  EXPECT_TRUE(config.allowGiroCode);
  EXPECT_FALSE(config.allowXRechnungImport);
  EXPECT_TRUE(config.externalURL.isEmpty());
  EXPECT_EQ(config.textConfig()->textTitleScanPage, "ScanInvoice");
  EXPECT_EQ(config.textConfig()->textTitleEditPage, "PageOverview");
  EXPECT_EQ(config.buttonConfig()->buttonEditDelete()->icon, "deleteOutlined");
  const PageEditConfiguration& edit = *config.pageEditConfig();
  // Order: rotation, filter, cropping, arrangement, retake, add. A payment therefore allows only
  // cropping, retaking and adding pages.
  EXPECT_EQ((std::vector<bool>{edit.allowPageRotation, edit.allowPageFilter, edit.allowPageCropping,
                               edit.allowPageArrangement, edit.allowPageRetake, edit.allowPageAdd}),
            (std::vector<bool>{false, false, true, false, true, true}));
  // These switches read from the same bit flags: BIC and SEPA creditor on, payment state off,
  // which matches the 9 sent to the core.
  EXPECT_TRUE(config.analyzeConfig()->readBIC());
  EXPECT_TRUE(config.analyzeConfig()->readSEPACreditor());
  EXPECT_FALSE(config.analyzeConfig()->readPaymentState());
  // Construction sends flags twice: first the BIC bit 1, then BIC plus SEPA creditor, 1 | 8 = 9.
  EXPECT_EQ(analyzeCalls(), (std::vector<std::string>{"libAnalyzeConfig(1)", "libAnalyzeConfig(9)"}));

  ASSERT_NE(config.scanTips(), nullptr);
  EXPECT_EQ(config.scanTips()->items(), ScanTips::defaultItemsPhotoPayment());
  ASSERT_NE(config.onboarding(), nullptr);
  EXPECT_EQ(config.onboarding()->items(), Onboarding::defaultItemsPhotoPayment());
  ASSERT_NE(config.emptyResultScreen(), nullptr);
  EXPECT_EQ(config.emptyResultScreen()->items(), EmptyResultScreen::defaultItems());
}

TEST_F(ConfigurationTest, PaymentAnalyzeConfigurationPushesOnEveryWriteWithoutCurrency) {
  PhotoPaymentConfiguration config;
  PaymentAnalyzeConfiguration& options = *config.analyzeConfig();
  options.setReadPaymentState(true);  // 1 | 2 | 8
  options.setReadBIC(false);          // 2 | 8
  options.setReadCurrency(true);      // kept, never pushed
  options.setReadPaymentState(true);  // unchanged, still pushed
  EXPECT_TRUE(options.readCurrency());
  // flags keeps the currency bit, 2 | 4 | 8 = 14, yet each push sends the value without bit 4,
  // which is 10.
  EXPECT_EQ(options.flags, 14);
  EXPECT_EQ(analyzeCalls(), (std::vector<std::string>{"libAnalyzeConfig(1)", "libAnalyzeConfig(9)", "libAnalyzeConfig(11)",
                                                      "libAnalyzeConfig(10)", "libAnalyzeConfig(10)",
                                                      "libAnalyzeConfig(10)"}));
}

TEST_F(ConfigurationTest, FailedPushIsTracedAndKeepsTheSwitch) {
  FaultingCore faulting(core());
  CoreApi::setCurrentForTest(&faulting);
  // Makes a libAnalyzeConfig call fail while the configuration is built; the configuration keeps
  // its switch on and writes a single level-3 trace line.
  faulting.failCall("libAnalyzeConfig", 2);
  PhotoPaymentConfiguration config;
  CoreApi::setCurrentForTest(&core());
  EXPECT_TRUE(config.analyzeConfig()->readSEPACreditor());
  EXPECT_EQ(core().traceLines(),
            (std::vector<StubCore::TraceLine>{{3, "PhotoPaymentConfiguration setAnalyzeConfig failed"}}));
}

// A plain AnalyzeConfiguration only sets bits and never calls the core. BIC is 1 and SEPA creditor
// 8, so both together give 9, and clearing BIC leaves 8.
TEST_F(ConfigurationTest, AnalyzeConfigurationSwitchesOnlySetBits) {
  AnalyzeConfiguration config;
  EXPECT_FALSE(config.readBIC() || config.readPaymentState() || config.readCurrency() || config.readSEPACreditor());
  EXPECT_EQ(config.flags, 0);
  EXPECT_TRUE(config.ownIBAN.isEmpty());
  config.setReadBIC(true);
  config.setReadSEPACreditor(true);
  EXPECT_EQ(config.flags, 9);
  config.setReadBIC(false);
  EXPECT_EQ(config.flags, 8);
  EXPECT_TRUE(analyzeCalls().empty());
}

TEST_F(ConfigurationTest, PageEditDefaultsInDeclarationOrder) {
  PageEditConfiguration config;
  std::vector<bool> values;
  const QMetaObject& meta = *config.metaObject();
  // propertyOffset skips the properties inherited from QObject, leaving this class's nine switches
  // in declaration order.
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) values.push_back(meta.property(i).read(&config).toBool());
  EXPECT_EQ(values, (std::vector<bool>{true, true, true, true, false, false, true, false, true}));
}

TEST_F(ConfigurationTest, RawValueTables) {
  for (int64_t raw = -2; raw <= 13; ++raw) {
    SCOPED_TRACE(raw);
    // Valid filters are 0 to 5 and 8, and valid sources 0 to 4; every other raw value, negatives
    // included, yields nullopt.
    const bool filter = (raw >= 0 && raw <= 5) || raw == 8;
    EXPECT_EQ(scanFilterFromRaw(raw).has_value(), filter);
    EXPECT_EQ(sourceFromRaw(raw).has_value(), raw >= 0 && raw <= 4);
    // Error codes take uint32_t, so negative raws are left out rather than cast to huge values.
    if (raw >= 0) {
      const bool error = raw == 0 || raw == 1 || raw == 7 || raw == 12;
      EXPECT_EQ(velunoraErrorFromRaw(static_cast<uint32_t>(raw)).has_value(), error);
    }
  }
  EXPECT_EQ(scanFilterFromRaw(8), ScanFilter::Illustration);
  EXPECT_EQ(velunoraErrorFromRaw(12), VelunoraError::InvalidPassword);
}

TEST_F(ConfigurationTest, TextDefaultsAreTheirKeysInAnEmptyBundle) {
  TextConfiguration config;
  struct Case {
    const char* property;
    const char* expected;  // null: absent
  };
  const std::vector<Case> cases = {
      {"font", nullptr},
      {"textTitleScanPage", nullptr},
      {"textTitleEditPage", nullptr},
      {"textTitleFilterPage", "Filter"},
      {"textTitleCroppingPage", nullptr},
      {"textTitleArrangementPage", "Arrange"},
      {"textTitleConfirmationPage", "Confirm"},
      {"textDocumentTitle", nullptr},
      {"textFocusHint", "HoldStill"},
      {"textFirstPageHint", "AlreadyFirstPage"},
      {"textLastPageHint", "AlreadyLastPage"},
      {"textOnePageHint", "OnlyOnePageAvailable"},
      {"textScanProgress", "ProcessingPages"},
      {"textDeleteDialogCurrentPage", "DeleteCurrentPage"},
      {"textDeleteDialogAllPages", "DeleteAllPages"},
      {"textDeleteDialogCancel", "Cancel"},
      {"textTitleScanTipsPage", "ScanTips"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // Present defaults equal their keys. A null expectation marks an absent text, which must read
    // back as a null QString, not just an empty one.
    const QString value = config.property(c.property).toString();
    if (c.expected) EXPECT_EQ(value, c.expected);
    else EXPECT_TRUE(value.isNull());
  }
  for (const char* size : {"textSizeBottomToolbar", "textSizeTopToolbar", "textSizeScanButtons", "textSizeTitle"})
    EXPECT_FALSE(config.property(size).isValid() && !config.property(size).isNull()) << size;
  // Writing no value clears an optional text.
  ASSERT_TRUE(config.setProperty("textFocusHint", QVariant()));
  EXPECT_TRUE(config.textFocusHint.isNull());
}

TEST_F(ConfigurationTest, ButtonDefaultsInAnEmptyBundle) {
  ButtonConfiguration config;
  struct Case {
    const char* field;
    const char* title;  // null: absent
    const char* icon;
  };
  const std::vector<Case> cases = {
      {"buttonEditRotate", "Rotate", "rotateRight"},
      {"buttonEditCrop", "Crop", "crop"},
      {"buttonEditFilter", "Filter", "filter"},
      {"buttonEditArrange", "Arrange", "pageArrangement"},
      {"buttonEditRetake", "Retake", "retake"},
      {"buttonEditDelete", "Delete", nullptr},
      {"buttonEditFinish", "Done", nullptr},
      {"buttonEditCancelImport", "Cancel", nullptr},
      {"buttonCropExpand", nullptr, "fullRect"},
      {"buttonCropSnap", nullptr, "loadPoints"},
      {"buttonCropFinish", nullptr, "finish"},
      {"buttonScanAutoCaptureOn", "MenuItemCaptureAuto", nullptr},
      {"buttonScanAutoCaptureOff", "MenuItemCaptureManual", nullptr},
      {"buttonScanTorch", "Light", "torch"},
      {"buttonScanCancel", "Cancel", nullptr},
      {"buttonScanCapture", nullptr, "camera"},
      {"buttonScanFinish", "Done", nullptr},
      {"buttonConfirmationFinish", "Done", nullptr},
      {"buttonEditAddPage", "Add", "addOutlined"},
      {"buttonScanImport", "Import", "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Each button is read through the meta-object as a VelunoraButton pointer and must never be
    // null.
    auto* button = config.property(c.field).value<VelunoraButton*>();
    ASSERT_NE(button, nullptr);
    const auto check = [](const QString& value, const char* expected) {
      if (expected) EXPECT_EQ(value, expected);
      else EXPECT_TRUE(value.isNull());
    };
    check(button->property("title").toString(), c.title);
    check(button->property("icon").toString(), c.icon);
  }
  EXPECT_EQ(config.buttonEditFinishDefaultText, "Done");
  // Each field holds its own object: changing one title leaves the others alone.
  config.buttonScanFinish()->title = "Next";
  EXPECT_EQ(config.buttonConfirmationFinish()->title, "Done");
  // The edit finish button still carries the stored default text, so the two finish buttons are
  // separate objects too.
  EXPECT_EQ(config.buttonEditFinish()->title, config.buttonEditFinishDefaultText);
}

TEST_F(ConfigurationTest, ConfirmationTitlesTheFinishButtonNextOnlyWhenTheHostLeftIt) {
  ButtonConfiguration untouched;
  VelunoraButton* finish = untouched.buttonEditFinish();
  // Renames the existing button in place, and only while the host has left its title alone; a
  // title the host set survives.
  untouched.useNextTitleForConfirmation();
  EXPECT_EQ(finish->title, "Next");  // the same shared object, changed in place
  // The getter still returns the same object, so screens already holding it see the new title.
  EXPECT_EQ(untouched.buttonEditFinish(), finish);

  ButtonConfiguration hostTitled;
  hostTitled.buttonEditFinish()->title = "Send";
  hostTitled.useNextTitleForConfirmation();
  EXPECT_EQ(hostTitled.buttonEditFinish()->title, "Send");
}

TEST_F(ConfigurationTest, ReplacedButtonIsSharedAndKeptAlive) {
  ButtonConfiguration config;
  auto* mine = new VelunoraButton("Mine", QString());
  // Writing a parentless button through the property makes the configuration its parent; a later
  // null write is ignored.
  ASSERT_TRUE(config.setProperty("buttonScanTorch", QVariant::fromValue(mine)));
  EXPECT_EQ(config.buttonScanTorch(), mine);
  EXPECT_EQ(mine->parent(), &config);  // released with the configuration
  config.setButtonScanTorch(nullptr);  // a button is never absent
  EXPECT_EQ(config.buttonScanTorch(), mine);
}

// Every host-visible name resolves through the meta-object, and writing a property runs the setter's
// side effects.
TEST_F(ConfigurationTest, HostNamesResolveAndPropertyWritesHaveTheSetterEffects) {
  PhotoPaymentConfiguration config;
  const std::vector<const char*> properties = {
      "allowCaptureModeSetting", "autoCapture", "defaultScanFilter", "pageEditConfig", "colorConfig", "source",
      "sourceImages", "autoCrop", "multiPage", "textConfig", "buttonConfig", "confirmPages", "allowPageEditing",
      "vibrateOnCapture", "onboarding", "scanTips", "allowGiroCode", "analyzeConfig", "emptyResultScreen",
      "externalURL"};
  // Every property a host sets by name must be found on the photo-payment configuration's
  // meta-object.
  for (const char* name : properties) EXPECT_GE(config.metaObject()->indexOfProperty(name), 0) << name;

  ColorConfiguration colours;
  // Hosts can set these twelve roles by name as light and dark pairs; the five roles checked next
  // have no such setter and cannot be set by name.
  for (const char* pair : {"Primary", "OnPrimary", "Secondary", "OnSecondary", "ScanButtonsLayoutBackground",
                           "ScanButtonsForeground", "ScanPolygon", "BottomBarBackground", "BottomBarForeground",
                           "TopBarBackground", "TopBarForeground", "TopBarTitle"}) {
    const QByteArray signature = QByteArray("setColor") + pair + "(QColor,QColor)";
    EXPECT_GE(colours.metaObject()->indexOfMethod(signature), 0) << signature.constData();
  }
  for (const char* pair : {"SurfaceBelowImage", "FilterBottomBarBackground", "Error", "PhotoPaymentErrorBackground",
                           "PhotoPaymentIcon"}) {
    const QByteArray signature = QByteArray("setColor") + pair + "(QColor,QColor)";
    EXPECT_LT(colours.metaObject()->indexOfMethod(signature), 0) << signature.constData();
  }

  struct Names {
    const QMetaObject& meta;
    std::vector<const char*> properties;
  };
  for (const Names& names : {Names{Onboarding::staticMetaObject,
                                   {"items", "buttonNext", "buttonFinish", "buttonSkip", "buttonBack", "scanHintPopup"}},
                             Names{ScanHintPopup::staticMetaObject, {"title", "message", "closeButton", "imageSource"}},
                             Names{ScanTips::staticMetaObject, {"items", "toolbarItem"}},
                             Names{EmptyResultScreen::staticMetaObject, {"items", "title", "repeatButton"}},
                             Names{VelunoraListItem::staticMetaObject, {"title", "message", "image"}}}) {
    for (const char* name : names.properties)
      EXPECT_GE(names.meta.indexOfProperty(name), 0) << names.meta.className() << "." << name;
  }
  EXPECT_GE(Onboarding::staticMetaObject.indexOfMethod("reset(bool,bool)"), 0);
  // newInstance takes the constructor's argument order, image then title then message, which
  // differs from the order the properties are declared in.
  std::unique_ptr<QObject> item(VelunoraListItem::staticMetaObject.newInstance(
      Q_ARG(QString, "photoPaymentLightHint"), Q_ARG(QString, "Light"), Q_ARG(QString, "Use good light")));
  ASSERT_NE(item, nullptr);
  // Checks that image and message land where the constructor order puts them.
  EXPECT_EQ(item->property("image").toString(), "photoPaymentLightHint");
  EXPECT_EQ(item->property("message").toString(), "Use good light");

  ASSERT_TRUE(config.setProperty("defaultScanFilter", 42));  // unchecked, published unchanged
  EXPECT_EQ(CurrentValues::currentScanFilter.load(), 42);
  ASSERT_TRUE(config.setProperty("autoCapture", false));
  EXPECT_FALSE(DeviceConfigBridge::shared().automatischAusloesen());
  // A switch written through the meta-object also runs its setter: payment state on top of 9 sends
  // 11.
  ASSERT_TRUE(config.analyzeConfig()->setProperty("readPaymentState", true));
  EXPECT_EQ(analyzeCalls().back(), "libAnalyzeConfig(11)");
}

TEST_F(ConfigurationTest, ColourPairsInLightAndDark) {
  ColorConfiguration config;
  using R = ColorConfiguration::Role;
  struct Case {
    R role;
    QColor light;
    QColor dark;
  };
  const QColor green(76, 175, 80);
  const QColor highEmphasis = QColor::fromRgbF(1, 1, 1, 0.87f);
  const std::vector<Case> cases = {
      {R::Primary, green, green},
      {R::OnPrimary, Qt::white, Qt::black},
      {R::ScanButtonsLayoutBackground, QColor(18, 18, 18), QColor(18, 18, 18)},
      {R::BottomBarBackground, Qt::white, QColor(33, 33, 33)},
      {R::SurfaceBelowImage, QColor(233, 233, 233), QColor(9, 9, 9)},
      {R::BottomBarForeground, QColor(50, 50, 50), QColor(190, 190, 190)},
      {R::FilterBottomBarBackground, Qt::white, QColor(40, 40, 40)},
      {R::TopBarBackground, green, QColor(42, 42, 42)},
      {R::TopBarForeground, Qt::white, highEmphasis},
      {R::TopBarTitle, Qt::white, highEmphasis},
      {R::Error, QColor(176, 0, 32), QColor(176, 0, 32)},
      {R::PhotoPaymentErrorBackground, QColor(218, 198, 201), QColor(79, 21, 30)},
      {R::PhotoPaymentIcon, QColor(132, 38, 49), QColor(207, 102, 121)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    // hasDarkMode chooses which colour of each pair colour() returns.
    config.hasDarkMode = false;
    EXPECT_EQ(config.colour(c.role), c.light);
    config.hasDarkMode = true;
    EXPECT_EQ(config.colour(c.role), c.dark);
  }
  // The dark top-bar title is white at 87% alpha, checked with a tolerance for 8-bit alpha
  // rounding.
  EXPECT_NEAR(config.colour(R::TopBarTitle).alphaF(), 0.87, 0.005);

  // The setter takes the light colour first, then the dark one. hasDarkMode is still true from the
  // loop, so blue is read before switching back to light.
  ASSERT_TRUE(QMetaObject::invokeMethod(&config, "setColorTopBarBackground", Q_ARG(QColor, QColor(Qt::red)),
                                        Q_ARG(QColor, QColor(Qt::blue))));
  EXPECT_EQ(config.colour(R::TopBarBackground), QColor(Qt::blue));
  config.hasDarkMode = false;
  EXPECT_EQ(config.colour(R::TopBarBackground), QColor(Qt::red));
  EXPECT_EQ(config.colour(R::TopBarForeground), QColor(Qt::white));
}

TEST_F(ConfigurationTest, CurrentValuesServeDefaultsUntilPublishedAndKeepThem) {
  // With nothing published, CurrentValues serves its own default colour configuration: light, with
  // the green top bar.
  ColorConfiguration* defaults = CurrentValues::currentColorConfiguration();
  EXPECT_FALSE(defaults->hasDarkMode);
  EXPECT_EQ(CurrentValues::currentScanConfiguration(), nullptr);
  EXPECT_EQ(CurrentValues::colour(ColorConfiguration::Role::TopBarBackground), QColor(76, 175, 80));
  {
    PhotoPaymentConfiguration config;
    CurrentValues::publish(&config);
    EXPECT_EQ(CurrentValues::currentColorConfiguration(), config.colorConfig());
    EXPECT_EQ(CurrentValues::currentTextConfiguration(), config.textConfig());
    EXPECT_EQ(CurrentValues::currentButtonConfiguration(), config.buttonConfig());
    // Source 4, the payment default, counts as a camera source; once the source becomes 1 and is
    // published again, it does not.
    EXPECT_TRUE(CurrentValues::isCameraSource());
    config.source = 1;
    CurrentValues::publish(&config);
    EXPECT_FALSE(CurrentValues::isCameraSource());
  }
  // A configuration the host deleted is never read: the defaults serve again.
  EXPECT_EQ(CurrentValues::currentScanConfiguration(), nullptr);
  EXPECT_EQ(CurrentValues::currentColorConfiguration(), defaults);
}

TEST_F(ConfigurationTest, ConfiguredFontFollowsTheNamedFontOnlyWhenInstalled) {
  TextConfiguration* text = CurrentValues::currentTextConfiguration();
  const QString system = QApplication::font().family();
  EXPECT_EQ(configuredSystemFont(17).family(), system);
  EXPECT_TRUE(configuredBoldSystemFont(17).bold());
  EXPECT_EQ(configuredBoldSystemFont(17).pixelSize(), 17);
  // Using the system font is not an error and writes no trace.
  EXPECT_TRUE(core().traceLines().empty());

  // The current text configuration is the shared default object, so setting its font changes what
  // the font helpers return everywhere; the end of the test clears it again.
  text->font = "Liberation Sans";
  EXPECT_EQ(configuredBoldSystemFont(12).family(), "Liberation Sans");
  EXPECT_FALSE(configuredBoldSystemFont(12).bold());  // the named font is used unchanged for both weights
  EXPECT_TRUE(core().traceLines().empty());

  text->font = "No Such Font Velunora";
  EXPECT_EQ(configuredSystemFont(14).family(), system);
  EXPECT_TRUE(configuredBoldSystemFont(14).bold());
  // An unknown family falls back to the system font, bold where asked, and each failed lookup
  // writes its own level-3 trace line: two calls give two lines.
  EXPECT_EQ(core().traceLines(), (std::vector<StubCore::TraceLine>{{3, "Invalid font name provided"},
                                                                   {3, "Invalid font name provided"}}));
  text->font = QString();
}

// The library's guidance lists: texts are their keys in an empty bundle.
TEST_F(ConfigurationTest, DefaultGuidanceListsInOrder) {
  struct Entry {
    QString title, message, image;
    // The defaulted comparison lets a whole ordered list be checked in one expectation.
    bool operator==(const Entry&) const = default;
  };
  const auto entries = [](const VelunoraListItems& items) {
    std::vector<Entry> out;
    for (const VelunoraListItem* item : items) out.push_back({item->title, item->message, item->image});
    return out;
  };
  const Entry safe{"Scantip0Title", "Scantip0Message", "photoPaymentSafeHint"};
  const Entry light{"Scantip1Title", "Scantip1Message", "photoPaymentLightHint"};
  const Entry flat{"Scantip2Title", "Scantip2Message", "photoPaymentFlatHint"};
  const Entry detection{"Scantip3Title", "Scantip3Message", "photoPaymentDocDetectionHint"};
  const Entry multi{"Scantip4Title", "Scantip4Message", "photoPaymentMultidocHint"};
  const Entry check{"Scantip5Title", "Scantip5Message", "photoPaymentCheckHint"};
  const Entry giroCode{"ScantipGiroCodeTitle", "ScantipGiroCodeMessage", "photoPaymentGiroCodeHint"};
  struct Case {
    const char* name;
    const VelunoraListItems& items;
    std::vector<Entry> expected;
  };
  // The payment lists add the giro-code tip, before the check tip in the onboarding and at the end
  // elsewhere; the scan tips leave out the safe and check entries.
  const std::vector<Case> cases = {
      {"Onboarding.defaultItems", Onboarding::defaultItems(), {safe, light, flat, detection, multi, check}},
      {"Onboarding.defaultItemsPhotoPayment", Onboarding::defaultItemsPhotoPayment(),
       {safe, light, flat, detection, multi, giroCode, check}},
      {"ScanTips.defaultItems", ScanTips::defaultItems(), {light, flat, detection, multi}},
      {"ScanTips.defaultItemsPhotoPayment", ScanTips::defaultItemsPhotoPayment(),
       {light, flat, detection, multi, giroCode}},
      {"EmptyResultScreen.defaultItems", EmptyResultScreen::defaultItems(), {light, flat, detection, multi, giroCode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entries(c.items), c.expected);
  }
  EXPECT_EQ(&ScanTips::defaultItems(), &ScanTips::defaultItems());  // built once
}

TEST_F(ConfigurationTest, GuidanceContentDefaultsInAnEmptyBundle) {
  Onboarding onboarding;
  EXPECT_TRUE(onboarding.items().isEmpty());
  // Of the four onboarding buttons, only the back button is absent by default.
  EXPECT_EQ(onboarding.buttonBack(), nullptr);
  struct Case {
    VelunoraButton* button;
    const char* title;  // null: absent
    const char* icon;
  };
  ScanTips tips;
  EmptyResultScreen empty;
  for (const Case& c : {Case{onboarding.buttonNext(), "Next", nullptr}, Case{onboarding.buttonFinish(), "LetsGo", nullptr},
                        Case{onboarding.buttonSkip(), "Skip", nullptr}, Case{tips.toolbarItem(), nullptr, "help"},
                        Case{empty.repeatButton(), "RepeatScan", nullptr}}) {
    ASSERT_NE(c.button, nullptr);
    // Labels the trace with the icon when a button has no title.
    SCOPED_TRACE(c.title ? c.title : c.icon);
    if (c.title) EXPECT_EQ(c.button->title, c.title);
    else EXPECT_TRUE(c.button->title.isNull());
    if (c.icon) EXPECT_EQ(c.button->icon, c.icon);
    else EXPECT_TRUE(c.button->icon.isNull());
  }
  // The popup's texts are keys from the empty bundle, and it has no title by default.
  const ScanHintPopup* popup = onboarding.scanHintPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->title.isNull());
  EXPECT_EQ(popup->message, "DocumentDetectionHintMessage");
  EXPECT_EQ(popup->closeButton, "AllRight");
  EXPECT_EQ(popup->imageSource, "HintEdgeDetection");
  EXPECT_EQ(tips.items(), ScanTips::defaultItems());
  EXPECT_EQ(empty.items(), EmptyResultScreen::defaultItems());
  EXPECT_EQ(empty.title, "RecognizedInfo");
}

// A host may empty, restore or replace a list; its own items live with the holder, the shared
// defaults outlive every holder, and an item deleted elsewhere drops out.
TEST_F(ConfigurationTest, ListItemsAreSharedAdoptedOrDropped) {
  const VelunoraListItems defaults = EmptyResultScreen::defaultItems();
  QPointer<VelunoraListItem> mine;
  {
    EmptyResultScreen screen;
    // An empty list and an invalid QVariant both leave no items; setting the defaults again gives
    // five.
    ASSERT_TRUE(screen.setProperty("items", QVariant::fromValue(VelunoraListItems())));
    EXPECT_TRUE(screen.items().isEmpty());
    ASSERT_TRUE(screen.setProperty("items", QVariant()));  // absent reads as no items
    EXPECT_TRUE(screen.items().isEmpty());
    screen.setItems(EmptyResultScreen::defaultItems());
    EXPECT_EQ(screen.items().size(), 5);

    auto* theirs = new VelunoraListItem("photoPaymentLightHint", "Theirs", "Owned elsewhere");
    mine = new VelunoraListItem("photoPaymentFlatHint", "Mine", "Kept by the screen");
    // theirs was also made without a parent, so set adopts it too; deleting it still drops it from
    // items(), and the null entry is skipped.
    screen.setItems({theirs, mine, nullptr});
    EXPECT_EQ(mine->parent(), &screen);
    delete theirs;
    EXPECT_EQ(screen.items(), (VelunoraListItems{mine.data()}));
  }
  EXPECT_TRUE(mine.isNull()) << "released with its holder";
  // A guarded pointer to the first shared default shows whether any holder deleted it.
  const QPointer<VelunoraListItem> shared = defaults.front();
  {
    ScanTips tips;
    tips.setItems(defaults);  // shared items are never taken over by a holder
  }
  ASSERT_FALSE(shared.isNull());
  // A fresh screen still reads the same default items, so they outlived both holders.
  EXPECT_EQ(EmptyResultScreen().items(), defaults);
}

// Content that may be absent is cleared by null; buttons that are never absent ignore it.
TEST_F(ConfigurationTest, AbsentContentIsClearedAndRequiredButtonsStay) {
  PhotoPaymentConfiguration config;
  Onboarding* onboarding = config.onboarding();
  struct Case {
    QObject* holder;
    const char* property;
    bool mayBeAbsent;
  };
  const std::vector<Case> cases = {
      {&config, "onboarding", true},         {&config, "scanTips", true},
      {&config, "emptyResultScreen", true},  {onboarding, "scanHintPopup", true},
      {onboarding, "buttonBack", true},      {onboarding, "buttonNext", false},
      {onboarding, "buttonFinish", false},   {onboarding, "buttonSkip", false},
      {config.scanTips(), "toolbarItem", false}, {config.emptyResultScreen(), "repeatButton", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const QMetaProperty property = c.holder->metaObject()->property(c.holder->metaObject()->indexOfProperty(c.property));
    ASSERT_TRUE(property.isValid());
    QObject* before = property.read(c.holder).value<QObject*>();
    // QVariant(metaType) is a null pointer of the property's own type, so the write succeeds and
    // the setter decides whether to clear it or ignore it.
    ASSERT_TRUE(property.write(c.holder, QVariant(property.metaType())));  // a null pointer of its type
    QObject* after = property.read(c.holder).value<QObject*>();
    // Content that may be absent reads back null; required buttons keep the object they had.
    EXPECT_EQ(after, c.mayBeAbsent ? nullptr : before);
  }
  auto* back = new VelunoraButton("Back", QString());
  onboarding->setButtonBack(back);
  EXPECT_EQ(onboarding->buttonBack(), back);
  // setButtonBack makes the onboarding the parent of a parentless button, as the button
  // configuration does.
  EXPECT_EQ(back->parent(), onboarding);
}

TEST_F(ConfigurationTest, ResetClearsEachShownMarkIndependently) {
  struct Case {
    bool onboarding, hint;
    bool onboardingShownAfter, hintShownAfter;
  };
  Onboarding onboarding;
  // Each argument clears only its own stored mark: true for onboarding resets OnboardingShown, and
  // true for hint resets EdgeDetectionDialogShown. Both marks are set again before every case.
  for (const Case& c : {Case{false, false, true, true}, Case{true, false, false, true}, Case{false, true, true, false},
                        Case{true, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.onboarding << c.hint);
    UserDefaults::setBool("OnboardingShown", true);
    UserDefaults::setBool("EdgeDetectionDialogShown", true);
    ASSERT_TRUE(QMetaObject::invokeMethod(&onboarding, "reset", Q_ARG(bool, c.onboarding), Q_ARG(bool, c.hint)));
    EXPECT_EQ(UserDefaults::boolForKey("OnboardingShown"), c.onboardingShownAfter);
    EXPECT_EQ(UserDefaults::boolForKey("EdgeDetectionDialogShown"), c.hintShownAfter);
  }
}

}  // namespace
