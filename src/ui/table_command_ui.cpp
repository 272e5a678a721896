#include "ui/table_command_ui.h"

#include <QLabel>
#include <QWidget>

#include "ui/dialogs.h"
#include "ui/event_table_panel.h"

namespace sky {
namespace {

const QString kTableFilter = "Файлы таблиц (*.evt);;Все файлы (*)";

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::filesystem::path> ToPath(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  return std::filesystem::path(name->toStdString());
}

}  // namespace

Answer WindowTableUi::Ask(const UserMessage& m, AnswerButtons buttons) {
  // The standard dialogs carry the program's name as their caption.
  const QString caption = m.caption.empty() ? p_.window.windowTitle() : Text(m.caption);
  return p_.dialogs.Message(caption, Text(m.text), m.icon, buttons);
}

std::optional<std::filesystem::path> WindowTableUi::ChooseSaveFile(
    const std::filesystem::path& folder, std::string_view fileName) {
  const QString start = QString::fromStdString((folder / std::string(fileName)).string());
  return ToPath(p_.dialogs.SaveFileName("Сохранить таблицу ", start, kTableFilter, "evt"));
}

std::optional<std::filesystem::path> WindowTableUi::ChooseOpenFile(
    const std::filesystem::path& folder) {
  return ToPath(p_.dialogs.OpenFileName("Загрузить таблицу",
                                        QString::fromStdString(folder.string()), kTableFilter));
}

std::string WindowTableUi::ModeText() const { return p_.table.ModeText().toStdString(); }

void WindowTableUi::BeforeAudioFolderChange() {
  if (p_.beforeFolderChange) p_.beforeFolderChange();
}

void WindowTableUi::ShowMessage(std::string_view text) {
  p_.table.ShowMessage(Text(text), /*now=*/true);
}

void WindowTableUi::ShowMode(std::string_view text) {
  p_.table.ShowMode(Text(text), Qt::white, /*now=*/true);
}

void WindowTableUi::Pause(int milliseconds) {
  // The pause takes no messages: a file dialog or a box that has just closed would otherwise
  // stay on screen over the window (and its " Режим: Сохранение...") for the whole pause.
  p_.window.repaint();
  p_.pause(milliseconds);
}

void WindowTableUi::ReportError(std::string_view text) {
  p_.dialogs.Message(p_.window.windowTitle(), Text(text), MessageIcon::kError, AnswerButtons::kOk);
}

}  // namespace sky
