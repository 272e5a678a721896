/*
 * Shows the program's message, open and save boxes with Qt and turns their results into the
 * program's own answer types. Message translates the icon and the buttons, runs the box until it
 * closes, and maps the result back to an Answer. The two file methods give a file name or nullopt,
 * so a caller never receives an empty name.
 */
#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace sky {
namespace {

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Overload for the button set; Message passes both results straight to the QMessageBox
// constructor.
QMessageBox::StandardButtons ToQt(AnswerButtons buttons) {
  switch (buttons) {
    case AnswerButtons::kOk:
      return QMessageBox::Ok;
    case AnswerButtons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case AnswerButtons::kYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only by a value outside the enumeration: the box still gets a button to close it with.
  return QMessageBox::Ok;
}

}  // namespace

Answer QtDialogs::Message(const QString& caption, const QString& text, MessageIcon icon,
                          AnswerButtons buttons) {
  QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), parent_);
  // Escape or the window's close button means the cautious answer.
  if (buttons == AnswerButtons::kYesNo) box.setEscapeButton(QMessageBox::No);
  if (buttons == AnswerButtons::kYesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::kYes;
    case QMessageBox::No:
      return Answer::kNo;
    case QMessageBox::Cancel:
      return Answer::kCancel;
    case QMessageBox::Ok:
      return Answer::kOk;
    default:
      break;
  }
  // Any other result counts as the cautious answer too: Cancel before No, and Ok where there was
  // nothing to choose.
  if (buttons == AnswerButtons::kYesNoCancel) return Answer::kCancel;
  return buttons == AnswerButtons::kYesNo ? Answer::kNo : Answer::kOk;
}

std::optional<QString> QtDialogs::OpenFileName(const QString& title, const QString& start,
                                               const QString& filter) {
  const QString name = QFileDialog::getOpenFileName(parent_, title, start, filter);
  // Qt returns an empty string when the user cancels.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtDialogs::SaveFileName(const QString& title, const QString& start,
                                               const QString& filter,
                                               const QString& defaultSuffix) {
  // The static getSaveFileName has no default suffix: typing X where X.evt exists would then
  // replace X.evt without the question, which the dialog asks about the suffixed name only.
  QFileDialog dialog(parent_, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(defaultSuffix);
  // start may be a folder or a full file name. A folder only opens there; for a name such as
  // /data/X.evt the dialog opens /data with X.evt filled in.
  const QFileInfo startInfo(start);
  if (startInfo.isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.setDirectory(startInfo.absolutePath());
    dialog.selectFile(startInfo.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString name = dialog.selectedFiles().constFirst();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace sky
