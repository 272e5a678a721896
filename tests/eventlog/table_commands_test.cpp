/*
 * Drives the save, load, new and close commands of the event table as a user would, with scripted
 * answers in place of the dialogs. A test queues file choices and answers in the scripted user
 * interface, runs a command, and compares the logged calls, the table's state and the files in a
 * temporary folder. The tests dwell on the first save of the unnamed table, which has to bring its
 * audio folder along to the new name, and on failures, after which neither rows nor audio files
 * may be lost. Results on disk are often read back through a second event log, so that the state
 * in memory cannot hide a bad file.
 */
#include "eventlog/table_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "eventlog/table_file.h"
#include "eventlog/table_test_dir.h"
#include "support/scripted_table_ui.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ScriptedTableUi;

// These are whole entries of the scripted interface's call log, prefix included. They are compared
// character by character, so a changed space or word in a message fails the tests that use them.
constexpr char kAskSave[] = "ask Внимание! Таблица была изменена. Сохранить изменения?";
constexpr char kAskClear[] = "ask [std] Вы действительно хотите очистить таблицу событий?";
constexpr char kWriteFailed[] =
    "ask Ошибка записи в файл! Невозможно сохранить файл! Возможно, он занят другим приложением.";
constexpr char kMoveFailed[] = "ask [std] Невозможно переместить папку аудио-файлов";

// Notes the table's resets and chosen rows that the commands cause.
struct Notices : EventTableListener {
  void TableChanged(const TableChange& change) override {
    // Other kinds of change are left out, so the expected lists hold resets and chosen rows and
    // nothing about appended ones.
    if (change.kind == TableChangeKind::kReset) calls.push_back("reset");
  }
  void CurrentRowChosen(int row) override { calls.push_back("show " + std::to_string(row)); }
  std::vector<std::string> calls;
};

// Every test gets its own log on its own folder, with the commands wired to the scripted interface
// and the listener already attached.
class TableCommandsTest : public TableDirTest {
 protected:
  TableCommandsTest() { log_.Table().AddListener(&notices_); }
  // Members are destroyed in reverse order, so the listener goes before the log. Without this the
  // log would be left with a pointer to a dead listener.
  ~TableCommandsTest() override { log_.Table().RemoveListener(&notices_); }

  // Two unsaved events recorded into the unnamed table, each with its audio file.
  void RecordTwo() {
    // A value here would be an error from starting the table. The assertion leaves this helper but
    // not the test that called it.
    ASSERT_FALSE(log_.NewTable().has_value());
    for (const char* name : {"5_3_2004_7-12_0", "5_3_2004_7-40_0"}) {
      Put(fs::path("noname") / (std::string(name) + ".wav"), "RIFF");
      log_.Table().AppendEventRow(name, " 0.35", " +");
    }
    // States outright that the rows are unsaved, which is what makes the commands ask about them.
    log_.Table().SetTableSaved(false);
    // Drops the notices caused by the preparation, so a test sees just those of its command.
    notices_.calls.clear();
  }
  // A saved table file D/name.evt with one event, its audio folder beside it.
  fs::path NamedTable(const std::string& name) {
    // A separate log writes the file, so the table under test is untouched until the test opens
    // it.
    EventLog other(dir_);
    other.Table().AppendEventRow("6_3_2004_0-20_0", " 1.00", " +");
    const fs::path file = dir_ / "obs" / (name + ".evt");
    // Makes "obs" and the audio folder inside it in one call. The audio folder stays empty.
    fs::create_directories(file.parent_path() / name);
    EXPECT_TRUE(WriteTable(other.Table(), file));
    return file;
  }
  std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // A directory is listed in no particular order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The log and the interface come before the commands, which are built from them.
  EventLog log_{dir_};
  ScriptedTableUi ui_;
  TableCommands commands_{log_, ui_};
  Notices notices_;
};

TEST_F(TableCommandsTest, DialogChecksRefuseWrongExtensionsAndClashingFolders) {
  ASSERT_FALSE(log_.NewTable().has_value());
  // "taken" is a folder and "plain" a file. Both sit where the audio folder of "taken.evt" or
  // "plain.evt" would have to go, so saving under either name is refused.
  fs::create_directories(dir_ / "taken");
  Put("plain", "a file where the audio folder would go");
  struct Case {
    std::string name;
    std::string saveRefusal;  // empty: accepted
    // Opening checks the extension alone: an audio folder beside the table is normal for a file
    // that exists, so "taken.evt" may be opened though it may not be saved to.
    bool openRefused;
  };
  const std::string extension = "Неверное расширение файла!";
  const std::vector<Case> cases = {
      {"x.evt", "", false},
      {"x", "", false},
      {"a.b.evt", "", false},
      {"x.EVT", extension, true},
      {"x.txt", extension, true},
      {"x.evt.bak", extension, true},
      {"taken.evt",
       "Папка " + (dir_ / "taken").string() + " уже существует. Попробуйте выбрать другое имя.",
       false},
      {"plain.evt",
       "Папка " + (dir_ / "plain").string() + " уже существует. Попробуйте выбрать другое имя.",
       false},
      // The unnamed table's own folder is no clash: saving it there keeps it unnamed.
      {"noname.evt", "", false},
  };
  // The cases fix what counts as the extension: the last part alone ("a.b.evt" passes, "x.evt.bak"
  // does not), with case respected ("x.EVT" is refused), while a name without one passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto save = commands_.SaveDialogCanClose(dir_ / c.name);
    EXPECT_EQ(save ? save->text : "", c.saveRefusal);
    if (save) {
      EXPECT_EQ(save->caption, "Внимание!");
    }
    EXPECT_EQ(commands_.OpenDialogCanClose(dir_ / c.name).has_value(), c.openRefused);
  }
}

TEST_F(TableCommandsTest, FirstSaveMovesTheAudioFolderAndRemovesTheAutoSavedCopy) {
  RecordTwo();
  Put("noname.evt", "the auto-saved copy");
  fs::create_directories(dir_ / "obs");
  // A refused name keeps the dialog going; a name without extension gets ".evt".
  ui_.files = {dir_ / "obs" / "night.EVT", dir_ / "obs" / "night"};

  EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kSaved);

  // The second dialog starts from the refused name, not from the default. The recorder is held
  // before the folder moves, and the mode text returns to stop at the end.
  EXPECT_EQ(ui_.calls, (std::vector<std::string>{
                           "mode Режим: Сохранение...", "save dialog noname.evt",
                           "ask Внимание! Неверное расширение файла!", "save dialog night.EVT",
                           "hold recorder", "pause 1500", "mode Режим: Стоп"}));
  EXPECT_TRUE(log_.Table().TableSaved());
  EXPECT_EQ(log_.Identity().TablePath(), dir_ / "obs" / "night.evt");
  EXPECT_EQ(log_.Identity().AudioFolder, dir_ / "obs" / "night");
  EXPECT_EQ(ui_.message, "night");
  EXPECT_EQ(Listing(dir_ / "obs" / "night"),
            (std::vector<std::string>{"5_3_2004_7-12_0.wav", "5_3_2004_7-40_0.wav"}));
  EXPECT_FALSE(fs::exists(dir_ / "noname"));
  EXPECT_FALSE(fs::exists(dir_ / "noname.evt"));
  // Reads the saved file from the disk, independent of the table still in memory.
  EventLog reread(dir_);
  ASSERT_TRUE(reread.OpenTable(dir_ / "obs" / "night.evt").ok);
  EXPECT_EQ(reread.Table().Cell(2, kNameColumn), "5_3_2004_7-40_0");
  EXPECT_EQ(reread.Table().Cell(2, kMarkColumn), " +");
  // The next dialog starts where this one ended.
  EXPECT_EQ(commands_.DialogFolder(), dir_ / "obs");
}

// The first save stopped after each of its steps (a crash, a kill, a power cut), and the next
// start: either the unnamed table as it was, or the new table with every file it names beside
// it, never a table whose files are elsewhere.
TEST_F(TableCommandsTest, AFirstSaveStoppedAtAnyStepIsFinishedOrUndoneByTheNextStart) {
  // A type of its own, so that the throw expected below can come from nothing but the hook.
  struct Stopped {};
  for (const FirstSaveStep stop : {FirstSaveStep::kNoted, FirstSaveStep::kTableWritten,
                                   FirstSaveStep::kAutoSaveRemoved, FirstSaveStep::kFolderMoved}) {
    SCOPED_TRACE("stopped after step " + std::to_string(static_cast<int>(stop)));
    // The folder left by the round before would make the save dialog refuse "night" as already
    // taken, and the save would not reach its steps.
    fs::remove_all(dir_ / "obs");
    fs::remove_all(dir_ / "noname");
    RecordTwo();
    Put("noname.evt", "the auto-saved copy");
    fs::create_directories(dir_ / "obs");
    ui_.files = {dir_ / "obs" / "night.evt"};
    ui_.calls.clear();
    // The hook is called once a step is done, so the throw leaves the disk as it stood after that
    // step and before the next one.
    commands_.SetFirstSaveStepHook([stop](FirstSaveStep done) {
      if (done == stop) throw Stopped{};
    });
    EXPECT_THROW(commands_.SaveCommand(), Stopped);
    // Without this the hook would stay set and could stop a later save as well.
    commands_.SetFirstSaveStepHook({});

    // It gets the folder and nothing else, as at a real start: what to finish or undo must come
    // from the disk, not from the log in memory.
    FinishStoppedFirstSave(dir_);
    EXPECT_FALSE(fs::exists(FirstSaveNotePath(dir_)));
    const fs::path table = dir_ / "obs" / "night.evt";
    // The test does not fix which stop leads to which outcome. It accepts both, but each must be
    // whole: the table there with the old names gone, or the files back in "noname" and no new
    // audio folder.
    if (fs::exists(table)) {
      EventLog reread(dir_);
      ASSERT_TRUE(reread.OpenTable(table).ok);
      for (int row = 1; row <= reread.Table().EventCount(); ++row) {
        EXPECT_EQ(reread.Table().Cell(row, kMarkColumn), " +") << row;
      }
      EXPECT_EQ(reread.Table().EventCount(), 2);
      EXPECT_FALSE(fs::exists(dir_ / "noname"));
      EXPECT_FALSE(fs::exists(dir_ / "noname.evt"));
    } else {
      EXPECT_EQ(Listing(dir_ / "noname"),
                (std::vector<std::string>{"5_3_2004_7-12_0.wav", "5_3_2004_7-40_0.wav"}));
      EXPECT_FALSE(fs::exists(dir_ / "obs" / "night"));
    }
    // The next session starts afresh with the unnamed table.
    log_.NewTable();
  }
}

TEST_F(TableCommandsTest, AMoveThatCannotBeDoneLeavesEveryFileWhereItWas) {
  RecordTwo();
  // Something took the name between the dialog's check and the move.
  ui_.onBeforeFolderChange = [&] { Put("obs/night/other.wav", "not ours"); };
  ui_.files = {dir_ / "obs" / "night.evt"};
  fs::create_directories(dir_ / "obs");

  // The outcome is still a success: the table file was written, and the folder that could not be
  // moved is reported by a message of its own.
  EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kSaved);

  EXPECT_NE(std::find(ui_.calls.begin(), ui_.calls.end(), kMoveFailed), ui_.calls.end());
  EXPECT_EQ(Listing(dir_ / "noname"),
            (std::vector<std::string>{"5_3_2004_7-12_0.wav", "5_3_2004_7-40_0.wav"}));
  // The two folders are not merged: the stranger's file stays alone in its folder.
  EXPECT_EQ(Listing(dir_ / "obs" / "night"), (std::vector<std::string>{"other.wav"}));
  // The table goes on with the folder beside its new file, so later recordings go there although
  // the earlier ones stayed behind.
  EXPECT_EQ(log_.Identity().AudioFolder, dir_ / "obs" / "night");
  EXPECT_TRUE(fs::exists(dir_ / "obs" / "night.evt"));
}

TEST_F(TableCommandsTest, AMoveToAnotherFileSystemIsRefusedAndTheFilesStay) {
  const fs::path shm = "/dev/shm";
  struct stat here {
  }, there{};
  // A folder cannot simply be renamed from one file system to another. The device numbers tell
  // whether there are two; if they are equal or cannot be read, there is nothing to try and the
  // test is skipped.
  if (::stat(dir_.c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at " << shm;
  }
  // Made for its unique name, which is borrowed for a folder on the other file system.
  test::TempFolder other{"sky_shm"};
  const fs::path elsewhere = shm / other.path().filename();
  fs::create_directory(elsewhere);
  // That folder lies outside the test's own directory, so it needs its own removal, also when an
  // assertion ends the test early. The error code keeps the destructor from throwing.
  struct Removal {
    fs::path folder;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{elsewhere};
  RecordTwo();
  ui_.files = {elsewhere / "night.evt"};

  EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kSaved);

  EXPECT_NE(std::find(ui_.calls.begin(), ui_.calls.end(), kMoveFailed), ui_.calls.end());
  EXPECT_EQ(Listing(dir_ / "noname"),
            (std::vector<std::string>{"5_3_2004_7-12_0.wav", "5_3_2004_7-40_0.wav"}));
  // The next recordings have a folder beside the table.
  EXPECT_TRUE(fs::is_directory(elsewhere / "night"));
  EXPECT_EQ(log_.Identity().AudioFolder, elsewhere / "night");
}

TEST_F(TableCommandsTest, AMissingUnnamedFolderIsAnnouncedAndMadeBesideTheTable) {
  RecordTwo();
  // The rows stay while their folder is gone: there is nothing to move, so the save announces a
  // new folder under the table's name and still succeeds.
  fs::remove_all(dir_ / "noname");
  ui_.files = {dir_ / "night.evt"};
  EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kSaved);
  EXPECT_NE(std::find(ui_.calls.begin(), ui_.calls.end(),
                      "ask [std] Не найдена папка аудио-файлов night, будет создана новая!"),
            ui_.calls.end());
  EXPECT_TRUE(fs::is_directory(dir_ / "night"));
}

TEST_F(TableCommandsTest, ANamedTableIsSavedIntoItsOwnFileWithoutADialog) {
  const fs::path file = NamedTable("night");
  ASSERT_TRUE(log_.OpenTable(file).ok);
  log_.Table().AppendEventRow("6_3_2004_1-05_0", " 0.50", " +");
  EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kSaved);
  // No dialog and no held recorder: the table already has its name, so no folder has to move.
  EXPECT_EQ(ui_.calls, (std::vector<std::string>{"mode Режим: Сохранение...", "pause 1500",
                                                 "mode Режим: Стоп"}));
  EventLog reread(dir_);
  ASSERT_TRUE(reread.OpenTable(file).ok);
  EXPECT_EQ(reread.Table().EventCount(), 2);

  // A file that cannot be replaced (here a folder took its place).
  fs::remove(file);
  // A file cannot be renamed over a folder, so the write fails whatever the user's rights.
  fs::create_directory(file);
  log_.Table().AppendEventRow("6_3_2004_1-06_0", " 0.50", " +");
  ui_.calls.clear();
  EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kFailed);
  EXPECT_EQ(ui_.calls, (std::vector<std::string>{"mode Режим: Сохранение...", kWriteFailed,
                                                 "pause 1500", "mode Режим: Стоп"}));
  // The table must stay marked unsaved after a failed write, or closing would drop the new row
  // without a question.
  EXPECT_FALSE(log_.Table().TableSaved());
}

// A protected table file is never replaced: F2, the question on closing and the first save of
// the unnamed table under the name of such a file show the write failure, keep the table unsaved
// (closing stays open) and leave the file, its mode and its second name as they were.
TEST_F(TableCommandsTest, AProtectedTableFileIsReportedAndKeptByEverySave) {
  enum class Protection { kReadOnly, kSecondName };
  for (const Protection protection : {Protection::kReadOnly, Protection::kSecondName}) {
    // Two protections, each with a named table and with a first save, make four rounds over the
    // same file name.
    for (const bool named : {true, false}) {
      SCOPED_TRACE(std::string(protection == Protection::kReadOnly ? "0444" : "hard link") +
                   (named ? ", named" : ", first save of the unnamed table"));
      const fs::path file = NamedTable("night");
      const fs::path other = dir_ / "night-copy.evt";
      if (protection == Protection::kReadOnly) {
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      } else {
        fs::create_hard_link(file, other);
      }
      // Contents and mode are noted before the first attempt and compared after both.
      const std::string bytes = Read(file);
      const auto mode = fs::status(file).permissions();
      if (named) {
        ASSERT_TRUE(log_.OpenTable(file).ok);
        log_.Table().AppendEventRow("6_3_2004_1-05_0", " 0.50", " +");
      } else {
        // Without an audio folder of its name, which the save dialog would refuse.
        fs::remove_all(file.parent_path() / "night");
        RecordTwo();
      }
      ui_.calls.clear();
      if (!named) ui_.files = {file};
      EXPECT_EQ(commands_.SaveCommand(), SaveOutcome::kFailed);
      EXPECT_NE(std::find(ui_.calls.begin(), ui_.calls.end(), kWriteFailed), ui_.calls.end());
      EXPECT_FALSE(log_.Table().TableSaved());

      ui_.calls.clear();
      // The second attempt goes through the question on closing: yes to saving, then the same
      // failure.
      ui_.answers = {Answer::kYes};
      // The first attempt used up the queued file, so the dialog needs it again.
      if (!named) ui_.files = {file};
      // The settings passed are unchanged, so the table's question is the only one. False keeps
      // the window open.
      EXPECT_FALSE(commands_.FormClose({}));
      EXPECT_NE(std::find(ui_.calls.begin(), ui_.calls.end(), kWriteFailed), ui_.calls.end());
      EXPECT_FALSE(log_.Table().TableSaved());

      EXPECT_EQ(Read(file), bytes);
      EXPECT_EQ(fs::status(file).permissions(), mode);
      if (protection == Protection::kSecondName) {
        // Both ways of writing would show here: putting a new file in its place would leave this
        // name with a count of 1, and writing into the old one would change the bytes under both
        // names.
        EXPECT_EQ(fs::hard_link_count(file), 2u);
        EXPECT_EQ(Read(other), bytes);
      }
      // The unnamed table's files stay in its folder.
      if (!named) {
        EXPECT_TRUE(fs::exists(dir_ / "noname" / "5_3_2004_7-12_0.wav"));
      }
      ui_.answers.clear();
      ui_.files.clear();
      // The log lets go of the table before the files are removed, and the next round starts from
      // an unnamed one.
      ASSERT_FALSE(log_.NewTable().has_value());
      fs::permissions(file, fs::perms::owner_all);
      // In the read-only rounds there is no second name, and removing a missing file is no error.
      fs::remove(other);
      fs::remove_all(dir_ / "obs");
    }
  }
}

// The question before a table is dropped, for each asker, answer and way the save goes.
struct DiscardCase {
  std::string label;
  DiscardAsker asker;
  bool named;
  Answer answer;
  std::optional<std::string> chosen;  // the save dialog's answer for the unnamed table
  // Used for a named table alone, where a folder takes the place of its file.
  bool writeFails;
  // What the question must return: whether the asker may go on and drop the table.
  bool goesOn;
  bool saved;
  // Whether the save reaches its closing pause of 1500, which is expected at most once.
  bool pauses;
};

// Joins the commands' fixture with one case per run; the label becomes part of the test's name.
class DiscardTest : public TableCommandsTest, public ::testing::WithParamInterface<DiscardCase> {};

TEST_P(DiscardTest, AnswersDecideWhetherTheCallerGoesOn) {
  const DiscardCase& c = GetParam();
  if (c.named) {
    const fs::path file = NamedTable("night");
    ASSERT_TRUE(log_.OpenTable(file).ok);
    log_.Table().AppendEventRow("6_3_2004_1-05_0", " 0.50", " +");
    if (c.writeFails) {
      fs::remove(file);
      fs::create_directory(file);
    }
  } else {
    RecordTwo();
    // Yes for the unnamed table opens the save dialog, so one choice is queued: a path, or nothing
    // for a cancelled dialog. With another answer no dialog is expected and none is queued.
    if (c.answer == Answer::kYes)
      ui_.files = {c.chosen ? std::optional(dir_ / *c.chosen) : std::nullopt};
  }
  ui_.answers = {c.answer};

  EXPECT_EQ(commands_.SaveBeforeDiscard(c.asker), c.goesOn);

  EXPECT_EQ(log_.Table().TableSaved(), c.saved);
  EXPECT_EQ(ui_.calls.front(), kAskSave);
  EXPECT_EQ(std::count(ui_.calls.begin(), ui_.calls.end(), "pause 1500"), c.pauses ? 1 : 0);
  if (c.answer == Answer::kYes) {
    // After a yes the mode text is back at stop on every path, a failed write and a cancelled
    // dialog included.
    EXPECT_EQ(ui_.calls.back(), "mode Режим: Стоп");
  }
  // The question is asked once whatever follows.
  EXPECT_TRUE(ui_.answers.empty());
}

// The askers differ when a save does not happen. On closing, a failed write or a cancelled dialog
// keeps the window open and skips the pause; before a load or a new table the same failure still
// lets the caller go on, with the pause and the table unsaved. CloseYesWriteFails and
// NewYesWriteFails show the pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscardTest,
    ::testing::Values(
        DiscardCase{"CloseCancel",
                    DiscardAsker::kClose,
                    true,
                    Answer::kCancel,
                    {},
                    false,
                    false,
                    false,
                    false},
        DiscardCase{
            "CloseNo", DiscardAsker::kClose, true, Answer::kNo, {}, false, true, false, false},
        DiscardCase{
            "CloseYesNamed", DiscardAsker::kClose, true, Answer::kYes, {}, false, true, true, true},
        DiscardCase{"CloseYesWriteFails",
                    DiscardAsker::kClose,
                    true,
                    Answer::kYes,
                    {},
                    true,
                    false,
                    false,
                    false},
        DiscardCase{"CloseYesDialogCancelled",
                    DiscardAsker::kClose,
                    false,
                    Answer::kYes,
                    {},
                    false,
                    false,
                    false,
                    false},
        DiscardCase{"CloseYesUnnamed", DiscardAsker::kClose, false, Answer::kYes, "night.evt",
                    false, true, true, true},
        DiscardCase{"LoadYesDialogCancelled",
                    DiscardAsker::kLoad,
                    false,
                    Answer::kYes,
                    {},
                    false,
                    true,
                    false,
                    true},
        DiscardCase{"NewYesWriteFails",
                    DiscardAsker::kNewTable,
                    true,
                    Answer::kYes,
                    {},
                    true,
                    true,
                    false,
                    true},
        DiscardCase{
            "NewNo", DiscardAsker::kNewTable, false, Answer::kNo, {}, false, true, false, false}),
    [](const auto& info) { return info.param.label; });

TEST_F(TableCommandsTest, TheQuestionBeforeDiscardKeepsTheAutoSavedCopy) {
  RecordTwo();
  Put("noname.evt", "the auto-saved copy");
  ui_.answers = {Answer::kYes};
  ui_.files = {dir_ / "night.evt"};
  EXPECT_TRUE(commands_.SaveBeforeDiscard(DiscardAsker::kClose));
  // This is where it differs from the save command, which removes the copy on a first save. The
  // audio folder moves in both.
  EXPECT_TRUE(fs::exists(dir_ / "noname.evt"));
  EXPECT_TRUE(fs::exists(dir_ / "night" / "5_3_2004_7-12_0.wav"));
}

TEST_F(TableCommandsTest, ClosingAsksAboutTheSettingsFirstThenTheTable) {
  int writes = 0;
  // The flag says whether the settings changed, and the function writes them; counting its calls
  // shows whether it ran.
  const SettingsAtClose changed{true, [&] { ++writes; }};
  // An unchanged, saved window closes without a question.
  EXPECT_TRUE(commands_.FormClose({false, [&] { ++writes; }}));
  EXPECT_TRUE(ui_.calls.empty());

  RecordTwo();
  // One answer is enough: cancelling at the settings ends the closing before the table is asked
  // about, although it has unsaved rows.
  ui_.answers = {Answer::kCancel};
  EXPECT_FALSE(commands_.FormClose(changed));
  EXPECT_EQ(ui_.calls, (std::vector<std::string>{"ask [std] Сохранить текущие настройки?"}));
  EXPECT_EQ(writes, 0);

  ui_.calls.clear();
  // Yes writes the settings and no drops the table's changes, so the window closes with the table
  // still unsaved.
  ui_.answers = {Answer::kYes, Answer::kNo};
  EXPECT_TRUE(commands_.FormClose(changed));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(ui_.calls,
            (std::vector<std::string>{"ask [std] Сохранить текущие настройки?", kAskSave}));
  EXPECT_FALSE(log_.Table().TableSaved());
}

TEST_F(TableCommandsTest, NewTableAsksThenDropsTheRowsAndKeepsTheirFiles) {
  RecordTwo();
  // A no to clearing ends the command at once: the question about saving does not follow and the
  // rows stay.
  ui_.answers = {Answer::kNo};
  EXPECT_FALSE(commands_.NewTableCommand()) << "the chart is not to be rebuilt";
  EXPECT_EQ(log_.Table().EventCount(), 2);
  EXPECT_EQ(ui_.calls, (std::vector<std::string>{kAskClear}));

  ui_.calls.clear();
  // Clearing is confirmed and saving declined, the two questions coming in that order.
  ui_.answers = {Answer::kYes, Answer::kNo};
  EXPECT_TRUE(commands_.NewTableCommand());
  EXPECT_EQ(ui_.calls, (std::vector<std::string>{kAskClear, kAskSave}));
  EXPECT_EQ(log_.Table().EventCount(), 0);
  // An empty new table has nothing to lose, so it counts as saved.
  EXPECT_TRUE(log_.Table().TableSaved());
  EXPECT_EQ(log_.Table().Popup(), (PopupState{true, true, false, false, false}));
  EXPECT_EQ(notices_.calls, (std::vector<std::string>{"reset"}));
  EXPECT_EQ(Listing(dir_ / "noname"),
            (std::vector<std::string>{"5_3_2004_7-12_0.wav", "5_3_2004_7-40_0.wav"}));
}

TEST_F(TableCommandsTest, NewTableAfterANamedOneGoesBackToTheStartFolder) {
  ui_.files = {NamedTable("night")};
  ASSERT_EQ(commands_.LoadCommand(false), LoadOutcome::kShown);
  EXPECT_EQ(commands_.DialogFolder(), dir_ / "obs");
  // One answer suffices: the loaded table has no changes, so only the question about clearing
  // comes.
  ui_.answers = {Answer::kYes};
  commands_.NewTableCommand();
  EXPECT_TRUE(log_.Identity().IsUnnamed());
  EXPECT_EQ(ui_.message, "noname");
  // The dialogs had followed the named table into "obs"; a new table takes them back to the start
  // folder.
  EXPECT_EQ(commands_.DialogFolder(), dir_);
}

TEST_F(TableCommandsTest, LoadShowsTheFileAndRebuildsTheChartOnlyWhenNotRecording) {
  const fs::path file = NamedTable("night");
  // Without its audio folder the load has to announce a new one and make it.
  fs::remove_all(file.parent_path() / "night");
  ui_.files = {dir_ / "obs" / "night.txt", file};

  ASSERT_EQ(commands_.LoadCommand(false), LoadOutcome::kShown);

  EXPECT_EQ(ui_.calls,
            (std::vector<std::string>{
                "open dialog", "ask Внимание! Неверное расширение файла!", "open dialog",
                "ask [std] Не найдена папка аудио-файлов night  ,будет создана новая!"}));
  EXPECT_TRUE(fs::is_directory(file.parent_path() / "night"));
  EXPECT_EQ(ui_.message, "night");
  // Outside recording, row 1 is put forward after the reset.
  EXPECT_EQ(notices_.calls, (std::vector<std::string>{"reset", "show 1"}));

  notices_.calls.clear();
  ui_.files = {file};
  // The argument says that recording is under way. The table is replaced all the same, but the
  // outcome is kOpened and no row is shown.
  ASSERT_EQ(commands_.LoadCommand(true), LoadOutcome::kOpened);
  EXPECT_EQ(notices_.calls, (std::vector<std::string>{"reset"})) << "no row put forward";
  // Nothing changed since: closing asks nothing about the table.
  EXPECT_TRUE(commands_.FormClose({}));
}

TEST_F(TableCommandsTest, RefusedFilesShowTheirMessageAndADamagedOneLeavesTheUnnamedTable) {
  const fs::path good = NamedTable("good");
  const fs::path zero = Put("zero.evt", std::string(4, '\0'));
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first one.
  const fs::path cut = Put("cut.evt", std::string("\x02\0\0\0\x01", 5));
  // The queue serves the three loads below in this order.
  ui_.files = {good, zero, cut};
  ASSERT_EQ(commands_.LoadCommand(false), LoadOutcome::kShown);
  ui_.calls.clear();

  EXPECT_EQ(commands_.LoadCommand(false), LoadOutcome::kNotOpened);
  EXPECT_EQ(ui_.calls.back(),
            "ask Ошибка в структуре файла Количество записей в файле - 0, "
            "невозможно открыть файл.");
  // A record count of 0 is refused before the present table is touched, so "good" stays open.
  EXPECT_EQ(log_.Identity().TableFileName, "good.evt");
  EXPECT_EQ(ui_.message, "good");

  EXPECT_EQ(commands_.LoadCommand(false), LoadOutcome::kNotOpened);
  EXPECT_EQ(ui_.calls.back(), "ask Ошибка чтения файла Невозможно открыть файл");
  // The damaged file fails later, while being read. The earlier table is already gone by then, so
  // the unnamed one takes over, with no rows.
  EXPECT_TRUE(log_.Identity().IsUnnamed());
  EXPECT_EQ(log_.Table().EventCount(), 0);
  EXPECT_EQ(ui_.message, "noname");
}

TEST_F(TableCommandsTest, TheOpenDialogAddsTheExtensionOnlyToANameThatIsNotThere) {
  // Neither has its audio folder yet: a folder named "dawn" would be something at "dawn".
  EventLog dawn(dir_);
  dawn.Table().AppendEventRow("6_3_2004_0-20_0", " 1.00", " +");
  fs::create_directories(dir_ / "obs");
  ASSERT_TRUE(WriteTable(dawn.Table(), dir_ / "obs" / "dawn.evt"));
  EventLog bare(dir_);
  bare.Table().AppendEventRow("7_3_2004_1-0_0", " 2.00", " +");
  ASSERT_TRUE(WriteTable(bare.Table(), dir_ / "obs" / "bare"));

  // Nothing is called "dawn", so the extension is added and "dawn.evt" is opened.
  ui_.files = {dir_ / "obs" / "dawn"};
  commands_.LoadCommand(false);
  EXPECT_EQ(log_.Identity().TablePath(), dir_ / "obs" / "dawn.evt")
      << "no file 'dawn': 'dawn.evt' is meant";

  // A file called "bare" exists, so the name is used exactly as chosen.
  ui_.files = {dir_ / "obs" / "bare"};
  commands_.LoadCommand(false);
  EXPECT_EQ(log_.Identity().TablePath(), dir_ / "obs" / "bare") << "the file chosen is there";
  ASSERT_EQ(log_.Table().EventCount(), 1);
  EXPECT_EQ(log_.Table().Cell(1, kNameColumn), "7_3_2004_1-0_0");
}

TEST_F(TableCommandsTest, ACancelledDialogChangesNothing) {
  RecordTwo();
  // Two steps are declined: saving the changes, then choosing a file. The rows must still be
  // there, since a no to saving does not drop them until another file is opened.
  ui_.answers = {Answer::kNo};
  ui_.files = {std::nullopt};
  EXPECT_EQ(commands_.LoadCommand(false), LoadOutcome::kNotOpened);
  EXPECT_EQ(log_.Table().EventCount(), 2);
  EXPECT_TRUE(log_.Identity().IsUnnamed());
}

}  // namespace
}  // namespace sky
