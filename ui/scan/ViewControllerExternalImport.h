// The root screen of a photo payment started with a file instead of the camera: a title, a spinner and a
// preview of the file while it is searched for a QR payment code; a code ends the flow with it, otherwise
// the flow container analyses the file and either ends the flow with its result or shows the no-result
// screen. The screen stays up at least minVisibleDuration after it appeared, so a quick file does not
// flash by; that wait is a timer on the clock, never a sleep of the main thread. Main thread only.
#pragma once

#include <QImage>
#include <QUrl>

#include <functional>

#include "platform/kit/Screen.h"

class ActivityIndicator;
class ImageView;
class NavigationControllerVelunora;
class QLabel;

class ViewControllerExternalImport : public Screen {
  Q_OBJECT
 public:
  // Side margins of the stack, and the space between its views.
  static constexpr int kMargin = 16;
  static constexpr int kSpacing = 16;
  // The preview takes at most this share of the safe area's height.
  static constexpr double kMaxImageHeightShare = 0.8;

  explicit ViewControllerExternalImport(const QUrl& fileURL);

  // Makes the photo-payment flows of an external file start with this screen.
  static void registerExternalImportFactory();

  const QUrl fileURL;
  // Milliseconds on the clock.
  const qint64 minVisibleDuration = 1000;

  QLabel* titleLabel() const { return m_titleLabel; }
  ActivityIndicator* activityIndicator() const { return m_activityIndicator; }
  ImageView* imageView() const { return m_imageView; }
  // When the screen was built, and again when it appeared (milliseconds on the clock).
  qint64 startTime() const { return m_startTime; }

 protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void traitCollectionDidChange() override;

 private:
  NavigationControllerVelunora* flow() const;
  void applyBackground();
  // Reads the preview and searches the file for a code on the global queue.
  void startImport();
  void showPreview(const QImage& preview);
  void finishWithCode(const QString& paymentJson);
  void startAnalysis();
  void analysisCompleted(bool noResult);
  // Runs next once minVisibleDuration has passed since startTime: at once when it has, else on a timer.
  void afterMinimumVisibleTime(std::function<void()> next);

  QLabel* m_titleLabel;
  ActivityIndicator* m_activityIndicator;
  ImageView* m_imageView;
  qint64 m_startTime;
};
