/*
 * Runs the new, load, save and close commands as chains of user questions and file work over one
 * EventLog. New, load and close offer to save through SaveBeforeDiscard, which shares SaveSteps
 * and WriteSteps with the save command. A named table is simply rewritten; the first save of an
 * unnamed one writes the table before MoveAudioFolder gives the log its new identity, so a failed
 * write leaves it unnamed. Both file dialogs loop until a name passes its check or the user
 * cancels, and they share dialogFolder_.
 */
#include "eventlog/table_commands.h"

#include <system_error>
#include <utility>

#include "common/mode_captions.h"
#include "eventlog/echo_log.h"
#include "eventlog/table_file.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

constexpr char kTableExtension[] = ".evt";
constexpr char kAttention[] = "Внимание!";
constexpr int kSavedLabelMs = 1500;

UserMessage Standard(std::string text, MessageIcon icon) {
  return UserMessage{std::move(text), "", icon};
}

// Paths are compared as text, after the spelling differences that name the same place (a
// trailing separator, "." parts) are taken out.
bool SamePathText(const fs::path& a, const fs::path& b) {
  return a.lexically_normal().native() == b.lexically_normal().native();
}

bool SomethingAt(const fs::path& path) {
  // The status is taken without following a link, so a link whose target is gone still counts as
  // something there.
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

fs::path AudioFolderBeside(const fs::path& tableFile) {
  return tableFile.parent_path() / AudioFolderName(tableFile.string());
}

}  // namespace

std::string DialogExtension(const fs::path& file) {
  const std::string name = file.filename().string();
  // "day.1.evt" gives ".evt" and "day" gives nothing; "day." gives a lone point, which the dialog
  // checks refuse as a wrong extension.
  const size_t point = name.rfind('.');
  return point == std::string::npos ? std::string() : name.substr(point);
}

TableCommands::TableCommands(EventLog& log, TableCommandUi& ui)
    : log_(log), ui_(ui), dialogFolder_(log.Identity().StartDir) {}

void TableCommands::ShowTableName() { ui_.ShowMessage(log_.Identity().TableName()); }

bool TableCommands::NewTableCommand() {
  if (ui_.Ask(Standard("Вы действительно хотите очистить таблицу событий?", MessageIcon::kQuestion),
              AnswerButtons::kYesNo) != Answer::kYes) {
    return false;
  }
  if (!log_.Table().TableSaved()) SaveBeforeDiscard(DiscardAsker::kNewTable);
  const std::optional<FolderError> error = log_.NewTable();
  // The label and the dialog folder follow the log's identity even when NewTable reports a folder
  // error; only then does the error end the command, without the popup.
  ShowTableName();
  dialogFolder_ = log_.Identity().StartDir;
  if (error) {
    ui_.ReportError(error->Text());
    return false;
  }
  log_.Table().PopupForEmptyTable();
  return true;
}

LoadOutcome TableCommands::LoadCommand(bool recording) {
  // Asked before the file is chosen. Cancelling the open dialog afterwards returns without
  // touching the log, so the present table stays.
  if (!log_.Table().TableSaved()) SaveBeforeDiscard(DiscardAsker::kLoad);
  const std::optional<fs::path> file = AskOpenFile();
  if (!file) return LoadOutcome::kNotOpened;
  const OpenResult opened = log_.OpenTable(*file);
  if (!opened.load.ok()) {
    ShowLoadFailure(opened.load);
    return LoadOutcome::kNotOpened;
  }
  ShowTableName();
  if (opened.missingFolderWarning) {
    ui_.Ask(Standard(*opened.missingFolderWarning, MessageIcon::kWarning), AnswerButtons::kOk);
  }
  if (opened.folderError) {
    ui_.ReportError(opened.folderError->Text());
    return LoadOutcome::kNotOpened;
  }
  EventTable& table = log_.Table();
  if (table.EventCount() == 0 || recording) return LoadOutcome::kOpened;
  table.ChooseCurrentRowAgain();
  return LoadOutcome::kShown;
}

void TableCommands::ShowLoadFailure(const LoadResult& load) {
  ui_.Ask(load.message, AnswerButtons::kOk);
  if (load.status == LoadStatus::kDamaged) {
    // The table is the unnamed empty one now.
    ShowTableName();
    dialogFolder_ = log_.Identity().StartDir;
    if (load.folderError) ui_.ReportError(load.folderError->Text());
  }
}

SaveOutcome TableCommands::SaveCommand() {
  return SaveSteps(/*removeUnnamedAutoSave=*/true, /*closing=*/false);
}

SaveOutcome TableCommands::SaveSteps(bool removeUnnamedAutoSave, bool closing) {
  // Read before ShowMode replaces the label, because ModeText gives only what is showing at that
  // moment.
  const std::string remembered = ui_.ModeText();
  ui_.ShowMode(kModeSaving);
  const SaveOutcome outcome = WriteSteps(removeUnnamedAutoSave);
  // A window that stays open because the save did not happen gets its label back at once.
  if (!(closing && outcome != SaveOutcome::kSaved)) ui_.Pause(kSavedLabelMs);
  ui_.ShowMode(remembered);
  return outcome;
}

SaveOutcome TableCommands::WriteSteps(bool removeUnnamedAutoSave) {
  EventTable& table = log_.Table();
  if (!log_.Identity().IsUnnamed()) {
    if (!WriteTable(table, log_.Identity().TablePath())) {
      ReportWriteFailure();
      return SaveOutcome::kFailed;
    }
    table.SetTableSaved(true);
    log_.NoteOwnFileWritten();
    std::string echoError;
    // Echoes that cannot be written are reported, but the save still counts: the table file itself
    // is already in place.
    if (!WriteEchoesOfTable(log_, &echoError)) ui_.ReportError(echoError);
    return SaveOutcome::kSaved;
  }
  // The echoes beside noname.evt are this table's when its file is.
  const bool ownUnnamedFiles = log_.MayReplaceOwnFile();
  const std::optional<fs::path> file = AskSaveFile();
  if (!file) return SaveOutcome::kCancelled;
  // A copy, because MoveAudioFolder sets a new identity before the end of the save, and the note
  // must be removed from the same folder it was written into.
  const fs::path startDir = log_.Identity().StartDir;
  auto step = [this](FirstSaveStep done) {
    if (firstSaveStep_) firstSaveStep_(done);
  };
  // A stop anywhere below is finished by the next start (first_save.h).
  WriteFirstSaveNote(startDir, *file, removeUnnamedAutoSave);
  step(FirstSaveStep::kNoted);
  if (!WriteTable(table, *file)) {
    // Nothing has been moved or removed yet and the write left any older file as it was, so the
    // next start has nothing to finish and the note goes.
    RemoveFirstSaveNote(startDir);
    ReportWriteFailure();
    return SaveOutcome::kFailed;
  }
  step(FirstSaveStep::kTableWritten);
  table.SetTableSaved(true);
  bool echoesWritten = true;
  // The identity is still the unnamed one here, so TablePath() is where the echoes come from and
  // *file where they go. After MoveAudioFolder it would already name the new file, so this step
  // has to come first.
  if (EchoLog* echoes = log_.Echoes()) {
    std::string reason;
    echoesWritten =
        echoes->WriteForTable(table, log_.Identity().TablePath(), *file, ownUnnamedFiles, &reason);
    if (!echoesWritten) {
      ui_.ReportError(EchoFilePath(*file).string() + " could not be written: " + reason);
    }
  }
  if (removeUnnamedAutoSave && AudioFolderName(file->string()) != kUnnamedAudioFolder) {
    // The auto-save copy of the unnamed table is superseded by the file just written, and so
    // are its echoes once they are in the new file.
    const fs::path autoSaved = log_.Identity().TableDir / kUnnamedTableFile;
    std::error_code ec;
    // The user may have chosen the auto-save file itself as the target; without the path
    // comparison the table just written would be deleted here.
    if (!SamePathText(autoSaved, *file) && fs::is_regular_file(autoSaved, ec)) {
      fs::remove(autoSaved, ec);
      // After a failed echo write the old echo file may hold the only copy, so it stays even
      // though the table beside it is gone.
      if (echoesWritten && ownUnnamedFiles) fs::remove(EchoFilePath(autoSaved), ec);
    }
  }
  step(FirstSaveStep::kAutoSaveRemoved);
  MoveAudioFolder(*file);
  step(FirstSaveStep::kFolderMoved);
  RemoveFirstSaveNote(startDir);
  // Chosen in the dialog, so this file is the table's own now, noname.evt too.
  log_.NoteOwnFileWritten();
  return SaveOutcome::kSaved;
}

void TableCommands::ReportWriteFailure() {
  // Marks the table unsaved again, so that a later new, load or close asks about it instead of
  // dropping it silently.
  log_.Table().SetTableSaved(false);
  ui_.Ask(UserMessage{kTableNotSavedText, "Ошибка записи в файл!", MessageIcon::kError},
          AnswerButtons::kOk);
}

bool TableCommands::SaveBeforeDiscard(DiscardAsker asker) {
  if (log_.Table().TableSaved()) return true;
  const bool closing = asker == DiscardAsker::kClose;
  const Answer answer = ui_.Ask(UserMessage{"Таблица была изменена. Сохранить изменения?",
                                            kAttention, MessageIcon::kQuestion},
                                closing ? AnswerButtons::kYesNoCancel : AnswerButtons::kYesNo);
  if (closing && answer == Answer::kCancel) return false;
  // Yes on a table without events writes nothing and counts as settled, so even a closing window
  // goes on.
  if (answer == Answer::kYes && log_.Table().EventCount() > 0) {
    // Passing false keeps the unnamed table's auto-save copy and its echoes on the disk; only the
    // save command removes them.
    const SaveOutcome outcome = SaveSteps(/*removeUnnamedAutoSave=*/false, closing);
    if (closing && outcome != SaveOutcome::kSaved) return false;
  }
  return true;
}

bool TableCommands::FormClose(const SettingsAtClose& settings) {
  if (settings.changed) {
    switch (ui_.Ask(Standard("Сохранить текущие настройки?", MessageIcon::kQuestion),
                    AnswerButtons::kYesNoCancel)) {
      case Answer::kYes:
        // Written at once, not at the end of closing: if the table question below then keeps the
        // window open, the settings stay written.
        if (settings.write) settings.write();
        break;
      case Answer::kNo:
        break;
      case Answer::kCancel:
      case Answer::kOk:
        return false;
    }
  }
  return SaveBeforeDiscard(DiscardAsker::kClose);
}

std::optional<UserMessage> TableCommands::OpenDialogCanClose(const fs::path& file) const {
  const std::string extension = DialogExtension(file);
  if (!extension.empty() && extension != kTableExtension) {
    return UserMessage{"Неверное расширение файла!", kAttention, MessageIcon::kWarning};
  }
  return std::nullopt;
}

std::optional<UserMessage> TableCommands::SaveDialogCanClose(const fs::path& file) const {
  if (auto refused = OpenDialogCanClose(file)) return refused;
  // An existing target is accepted only when it is the table's present audio folder, the one case
  // in which MoveAudioFolder has nothing to rename.
  const fs::path target = AudioFolderBeside(file);
  // Anything of that name, not only a folder, would keep the audio folder from moving there.
  if (SomethingAt(target) && !SamePathText(target, log_.Identity().AudioFolder)) {
    return UserMessage{
        "Папка " + target.string() + " уже существует. Попробуйте выбрать другое имя.", kAttention,
        MessageIcon::kWarning};
  }
  return std::nullopt;
}

std::optional<fs::path> TableCommands::AskSaveFile() {
  std::string fileName(kUnnamedTableFile);
  for (;;) {
    std::optional<fs::path> file = ui_.ChooseSaveFile(dialogFolder_, fileName);
    if (!file) return std::nullopt;
    // Folder and name are remembered before the check, so a refused choice reopens the dialog
    // where the user left it, with the name ready to be edited.
    dialogFolder_ = file->parent_path();
    fileName = file->filename().string();
    if (const auto refused = SaveDialogCanClose(*file)) {
      ui_.Ask(*refused, AnswerButtons::kOk);
      continue;
    }
    if (DialogExtension(*file).empty()) *file += kTableExtension;
    return file;
  }
}

std::optional<fs::path> TableCommands::AskOpenFile() {
  for (;;) {
    std::optional<fs::path> file = ui_.ChooseOpenFile(dialogFolder_);
    if (!file) return std::nullopt;
    dialogFolder_ = file->parent_path();
    if (const auto refused = OpenDialogCanClose(*file)) {
      ui_.Ask(*refused, AnswerButtons::kOk);
      continue;
    }
    std::error_code ec;
    // A name without an extension is first taken as typed: "day" opens the file day if there is
    // one, otherwise day.evt.
    if (DialogExtension(*file).empty() && !fs::exists(*file, ec)) *file += kTableExtension;
    return file;
  }
}

void TableCommands::MoveAudioFolder(const fs::path& file) {
  ui_.BeforeAudioFolderChange();
  TableIdentity identity = log_.Identity();
  // Keeps the old folder for the rename below, since the identity's own AudioFolder is overwritten
  // before anything is moved.
  const fs::path current = identity.AudioFolder;
  const std::string name = AudioFolderName(file.string());
  identity.TableDir = file.parent_path();
  identity.TableFileName = file.filename().string();
  identity.AudioFolder = identity.TableDir / name;
  const fs::path target = identity.AudioFolder;
  // The identity changes before the outcome of the move is known and is not put back when it
  // fails. Each failing path below therefore calls EnsureFolder(target), so that the folder the
  // identity now names gets created.
  log_.SetIdentity(std::move(identity));
  ShowTableName();

  std::error_code ec;
  if (!fs::is_directory(current, ec)) {
    ui_.Ask(Standard("Не найдена папка аудио-файлов " + name + ", будет создана новая!",
                     MessageIcon::kWarning),
            AnswerButtons::kOk);
    if (const auto error = EnsureFolder(target)) ui_.ReportError(error->Text());
    return;
  }
  // Must come before the SomethingAt check, which would find the table's own folder at the target
  // and report a failed move.
  if (SamePathText(current, target)) return;
  // One rename, never over something that is there already: either every file moves or none.
  if (SomethingAt(target)) {
    ec = std::make_error_code(std::errc::file_exists);
  } else {
    // A rename does not copy, so a target on another volume ends in ec and the warning below, with
    // the files still in the old folder.
    fs::rename(current, target, ec);
  }
  if (ec) {
    ui_.Ask(Standard("Невозможно переместить папку аудио-файлов", MessageIcon::kWarning),
            AnswerButtons::kOk);
    // The recorded files stay in the old folder; the next recordings get a folder beside the
    // table instead of failing one by one.
    if (const auto error = EnsureFolder(target)) ui_.ReportError(error->Text());
  }
}

}  // namespace sky
