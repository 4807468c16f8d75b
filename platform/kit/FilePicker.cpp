/*
 * Runs the shared picker flow: when a picker appears, the installed test chooser, or else an
 * embedded file dialog, leads to finishPicking or dismissBySwipe. Both set m_finished, so
 * whichever comes first wins and any later call does nothing. finishPicking trims the list to the
 * selection limit and passes each URL through adopt before telling the owner.
 */
#include "platform/kit/FilePicker.h"

#include <QFileDialog>

namespace {

FilePicker::Chooser& testChooser() {
  static FilePicker::Chooser* chooser = new FilePicker::Chooser();  // never destroyed
  return *chooser;
}

}  // namespace

FilePicker::FilePicker() {
  setObjectName("filePicker");
  setModalPresentationStyle(PresentationStyle::FullScreen);
}

void FilePicker::setChooserForTest(Chooser chooser) { testChooser() = std::move(chooser); }

void FilePicker::viewDidAppear(bool) {
  if (testChooser()) {
    testChooser()(this);
  } else {
    openFileDialog();
  }
}

void FilePicker::openFileDialog() {
  // Inside the window, as the picker is on the phone: no separate native dialog.
  auto* dialog = new QFileDialog(this);
  dialog->setObjectName("filePickerDialog");
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setWindowFlags(Qt::Widget);
  // A limit of 1 allows one file; any other limit, 0 included, allows several, and finishPicking
  // trims the excess.
  dialog->setFileMode(selectionLimit() == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
  dialog->setNameFilters(nameFilters());
  connect(dialog, &QFileDialog::urlsSelected, this, [this](const QList<QUrl>& urls) { finishPicking(urls); });
  connect(dialog, &QFileDialog::rejected, this, [this] { finishPicking({}); });
  dialog->setGeometry(rect());
  dialog->show();
}

void FilePicker::finishPicking(QList<QUrl> urls) {
  if (m_finished) return;
  m_finished = true;
  // Limit 3 with five URLs keeps the first three; limit 0 keeps them all.
  if (selectionLimit() > 0 && urls.size() > selectionLimit()) urls = urls.mid(0, selectionLimit());
  QList<QUrl> handed;
  for (const QUrl& url : urls) {
    const QUrl adopted = adopt(url);
    if (!adopted.isEmpty()) handed.append(adopted);
  }
  if (didFinishPicking) didFinishPicking(this, handed);
}

void FilePicker::dismissBySwipe() {
  if (m_finished) return;
  m_finished = true;
  // The swipe takes the picker away itself; then its presentation reports it.
  QPointer<FilePicker> self(this);
  dismiss(true, [self] {
    if (self && self->presentationControllerDidDismiss) self->presentationControllerDidDismiss();
  });
}
