// The commands on the table as a whole: a new table, loading one, saving it, the question about
// an unsaved table before it is dropped or the window closes, and the unnamed table's audio folder
// following it to its first file. The questions, file choices and labels go through
// TableCommandUi, which the window implements. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "eventlog/autosave.h"
#include "eventlog/event_log.h"
#include "eventlog/first_save.h"
#include "eventlog/user_message.h"

namespace sky {

class TableCommandUi : public StatusDisplay {
 public:
  // The box with the buttons given; closing it counts as No, or Cancel where there is one.
  virtual Answer Ask(const UserMessage& message, AnswerButtons buttons) = 0;
  // The file dialogs, starting in folder. Nothing when cancelled. The checks of the chosen name
  // are the commands' own: a refused name reopens the dialog.
  virtual std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& folder,
                                                              std::string_view fileName) = 0;
  virtual std::optional<std::filesystem::path> ChooseOpenFile(
      const std::filesystem::path& folder) = 0;
  // The text the mode label shows now, to be put back after a save.
  virtual std::string ModeText() const = 0;
  // The audio folder is about to be renamed or to change: nothing may be writing into it then
  // (a recording still running when the window closes is stopped here).
  virtual void BeforeAudioFolderChange() {}
};

// What a save that could not write the table says (the box's text).
inline constexpr char kTableNotSavedText[] =
    "Невозможно сохранить файл! Возможно, он занят другим приложением.";

// Who asks whether an unsaved table is to be saved first.
enum class DiscardAsker { kNewTable, kLoad, kClose };

enum class SaveOutcome { kSaved, kCancelled, kFailed };

// What a load did. kShown: a table with events opened outside a recording, its current row chosen
// again; the chart is then to be rebuilt from it.
enum class LoadOutcome { kNotOpened, kOpened, kShown };

// The settings part of closing: whether they differ from those last read or written, and how to
// write them.
struct SettingsAtClose {
  bool changed = false;
  std::function<void()> write;
};

// The extension of a chosen name as the dialogs see it: from the last point of its file name on,
// empty when there is none.
std::string DialogExtension(const std::filesystem::path& file);

class TableCommands {
 public:
  TableCommands(EventLog& log, TableCommandUi& ui);

  // "Начать новую таблицу": asks, offers to save, then the unnamed empty table. True when the
  // table is now the new empty one (the chart is then to be rebuilt).
  bool NewTableCommand();
  // "Загрузить таблицу из файла". recording: the view and the chart are then left alone.
  LoadOutcome LoadCommand(bool recording);
  // "Сохранить таблицу событий".
  SaveOutcome SaveCommand();
  // Only when the table is not saved: asks, and saves on Yes. False when the window must stay
  // open (Cancel, or when closing a save that was cancelled or failed); the other askers always
  // go on.
  bool SaveBeforeDiscard(DiscardAsker asker);
  // The close sequence: the settings question, then the table's. False keeps the window open.
  bool FormClose(const SettingsAtClose& settings);

  // The save dialog's check of a chosen name: nothing when it may close with it.
  std::optional<UserMessage> SaveDialogCanClose(const std::filesystem::path& file) const;
  // The open dialog's: the extension only.
  std::optional<UserMessage> OpenDialogCanClose(const std::filesystem::path& file) const;

  // The table was just written as file under a name for the first time: the identity becomes
  // that file's and the audio folder goes along in one rename. When it cannot move, the files
  // stay where they were, the user is warned, and a folder beside the table takes the next
  // recordings.
  void MoveAudioFolder(const std::filesystem::path& file);

  // Tests only: runs after each step of the unnamed table's first save (and may stop the save
  // there by throwing), to see what each stopping point leaves on the disk.
  void SetFirstSaveStepHook(std::function<void(FirstSaveStep)> hook) {
    firstSaveStep_ = std::move(hook);
  }

  // Where both table dialogs start: the start folder, then the folder of the last file chosen.
  const std::filesystem::path& DialogFolder() const { return dialogFolder_; }

 private:
  SaveOutcome SaveSteps(bool removeUnnamedAutoSave, bool closing);
  SaveOutcome WriteSteps(bool removeUnnamedAutoSave);
  std::optional<std::filesystem::path> AskSaveFile();
  std::optional<std::filesystem::path> AskOpenFile();
  void ShowLoadFailure(const LoadResult& load);
  void ShowTableName();
  void ReportWriteFailure();

  EventLog& log_;
  TableCommandUi& ui_;
  std::filesystem::path dialogFolder_;
  std::function<void(FirstSaveStep)> firstSaveStep_;
};

}  // namespace sky
