#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace sky {
namespace {

QMessageBox::Icon ToQt(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::Question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok:
      return QMessageBox::Ok;
    case BoxButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

}  // namespace

BoxAnswer QtDialogs::Message(const QString& caption, const QString& text, BoxIcon icon,
                             BoxButtons buttons) {
  QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), parent_);
  // Escape or the window's close button means the cautious answer.
  if (buttons == BoxButtons::YesNo) box.setEscapeButton(QMessageBox::No);
  if (buttons == BoxButtons::YesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return BoxAnswer::Yes;
    case QMessageBox::No:
      return BoxAnswer::No;
    case QMessageBox::Cancel:
      return BoxAnswer::Cancel;
    case QMessageBox::Ok:
      return BoxAnswer::Ok;
    default:
      break;
  }
  if (buttons == BoxButtons::YesNoCancel) return BoxAnswer::Cancel;
  return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

std::optional<QString> QtDialogs::OpenFileName(const QString& title, const QString& start,
                                               const QString& filter) {
  const QString name = QFileDialog::getOpenFileName(parent_, title, start, filter);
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
