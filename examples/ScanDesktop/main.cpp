// ScanDesktop: a small desktop host of the library's screens, as a host application uses them.
//
//   ScanDesktop [--camera-folder DIR | --camera-video FILE] [--output DIR] [--script FILE [--shots DIR]]
//
// The camera is the first webcam unless a folder of photos or a video file stands in for it. "Scan"
// runs a document scan and writes Scan.pdf into the output folder (the working folder by default);
// "Photo payment" reads payment data with the camera and "Import file" from an image or PDF file; the
// payment JSON goes to standard output. With --script the window is driven by the script's commands
// (see ScriptRunner.h) and the program ends with it: exit status 0 when every command ran, 1 when one
// failed, 2 for wrong arguments or no display (xvfb-run provides one).
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/foundation/CoreShutdown.h"
#include "examples/ScanDesktop/HostWindow.h"
#include "examples/ScanDesktop/ScriptRunner.h"
#include "platform/camera/DefaultCamera.h"
#include "platform/camera/FrameSourceCamera.h"
#include "platform/camera/ImageFolderSource.h"
#include "platform/camera/VideoCaptureSource.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerPageArrangement.h"
#include "ui/edit/ViewControllerPageCropping.h"
#include "ui/public/VelunoraSDK.h"
#include "ui/scan/ViewControllerExternalImport.h"
#include "ui/scan/ViewControllerScan.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kWindowWidth = 390;
constexpr int kWindowHeight = 844;
// The smallest window in which the host's own content and every library screen stay whole, found by
// trying them at shrinking sizes: the host's buttons need 370 across (their subtitles do not wrap), the
// photo-payment introduction 500 down (below it its pictures are cut at the top).
constexpr int kMinimumWindowWidth = 370;
constexpr int kMinimumWindowHeight = 500;

// The screens the flows start with and push, from the modules that build them.
void registerScreens() {
  ViewControllerScan::registerScanFactory();
  ViewControllerEditImage::registerAsEditScreen();
  ViewControllerPageCropping::registerAsCroppingScreen();
  ViewControllerPageArrangement::registerAsArrangementScreen();
  ViewControllerExternalImport::registerExternalImportFactory();
}

// The parser names the program in its help only once an application object exists.
QString helpText(const QCommandLineParser& parser) {
  return parser.helpText().replace("<executable_name>", QApplication::applicationName());
}

int usage(const QCommandLineParser& parser, const QString& message) {
  std::fprintf(stderr, "ScanDesktop: %s\n\n%s", qPrintable(message), qPrintable(helpText(parser)));
  return kExitUsage;
}

// False when Qt would look for a display where none is named: the application object aborts the
// program then. QT_QPA_PLATFORM may list platforms tried in turn; the desktop ones need DISPLAY (X11)
// or WAYLAND_DISPLAY; another (offscreen, a framebuffer) is Qt's to judge.
bool displayFound() {
  const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(';', Qt::SkipEmptyParts);
  const bool desktopOnly = std::all_of(platforms.begin(), platforms.end(), [](const QString& platform) {
    return platform.startsWith("xcb") || platform.startsWith("wayland");
  });
  return !desktopOnly || !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication::setOrganizationName("Velunora");
  QApplication::setApplicationName("ScanDesktop");

  // Read before the application object exists, which needs a display: help and usage errors do not.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription("A desktop host of the Velunora screens.");
  // Not addHelpOption: its --help-all lists the options of the application object, which needs a display.
  const QCommandLineOption helpOption({"h", "help"}, "Displays this help.");
  const QCommandLineOption folderOption("camera-folder", "Photos in DIR stand in for the camera.", "DIR");
  const QCommandLineOption videoOption("camera-video", "The video FILE stands in for the camera.", "FILE");
  const QCommandLineOption framesOption(
      "frames-per-photo", "Camera frames each photo of --camera-folder stays at least; longer until its page is taken (90).",
      "N", "90");
  const QCommandLineOption outputOption("output", "Where Scan.pdf is written (the working folder).", "DIR", ".");
  const QCommandLineOption scriptOption("script", "Drive the window with the commands in FILE.", "FILE");
  const QCommandLineOption shotsOption("shots", "Where the script's shots go.", "DIR");
  const QCommandLineOption timeoutOption("wait-timeout", "Milliseconds a script's wait gives up after (120000).",
                                         "MS", "120000");
  parser.addOptions(
      {helpOption, folderOption, videoOption, framesOption, outputOption, scriptOption, shotsOption, timeoutOption});
  if (!parser.parse(arguments)) return usage(parser, parser.errorText());
  if (parser.isSet(helpOption)) {
    std::printf("%s", qPrintable(helpText(parser)));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) return usage(parser, "unexpected " + parser.positionalArguments().first());
  if (parser.isSet(folderOption) && parser.isSet(videoOption)) {
    return usage(parser, "--camera-folder and --camera-video exclude each other");
  }
  bool numbers = true;
  const int framesPerPhoto = parser.value(framesOption).toInt(&numbers);
  if (!numbers || framesPerPhoto < 1) return usage(parser, "--frames-per-photo takes a positive number");
  const int waitTimeout = parser.value(timeoutOption).toInt(&numbers);
  if (!numbers || waitTimeout < 1) return usage(parser, "--wait-timeout takes a positive number");

  if (parser.isSet(folderOption)) {
    const QString folder = parser.value(folderOption);
    if (!QFileInfo(folder).isDir()) return usage(parser, "no folder " + folder);
    ImageFolderSource::Options options;
    options.framesPerImage = framesPerPhoto;
    QString unreadable;
    if (ImageFolderSource(folder, options).open(&unreadable) != CameraBackend::SetupResult::Ready) {
      return usage(parser, unreadable);
    }
    DefaultCamera::setFactory([folder, options] {
      return std::make_shared<FrameSourceCamera>(std::make_shared<ImageFolderSource>(folder, options));
    });
  } else if (parser.isSet(videoOption)) {
    const QString video = parser.value(videoOption);
    if (!QFileInfo(video).isFile()) return usage(parser, "no file " + video);
    DefaultCamera::setFactory([video] { return std::make_shared<FrameSourceCamera>(VideoCaptureSource::videoFile(video)); });
  }

  ScriptRunner script;
  if (parser.isSet(scriptOption)) {
    QString error;
    if (!script.load(parser.value(scriptOption), &error)) return usage(parser, error);
  }

  if (!displayFound()) {
    std::fprintf(stderr,
                 "ScanDesktop: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). Start it on a desktop, "
                 "or without one through xvfb-run: xvfb-run -a ScanDesktop ...\n");
    return kExitUsage;
  }
  QApplication app(argc, argv);
  // The text a phone would show when it asks for the camera; the library refuses a camera without it.
  app.setProperty("NSCameraUsageDescription", "ScanDesktop photographs your documents to scan them.");
  if (!VelunoraSDK::initSDK()) {
    std::fprintf(stderr, "ScanDesktop: the library did not start: %s\n", qPrintable(VelunoraSDK::getLastError()));
    CoreShutdown();
    return kExitFailed;
  }
  registerScreens();

  int status = 0;
  {
    HostWindow window(QDir(parser.value(outputOption)).absolutePath());
    window.setMinimumSize(kMinimumWindowWidth, kMinimumWindowHeight);
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    if (parser.isSet(scriptOption)) {
      QObject::connect(&script, &ScriptRunner::finished, &app, [&status](bool ok, const QString& message) {
        if (!ok) std::fprintf(stderr, "ScanDesktop: script stopped: %s\n", qPrintable(message));
        status = ok ? 0 : kExitFailed;
        QApplication::exit(status);
      });
      script.start({parser.value(shotsOption), waitTimeout});
    }
    const int loop = QApplication::exec();
    if (!parser.isSet(scriptOption)) status = loop;
  }
  CoreShutdown();
  return status;
}
