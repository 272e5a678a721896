/*
 * Runs EventLog against real files in a test folder: opening a table, starting a new one and
 * deleting events. Opening loads the rows, sets the identity from the path, finds or creates the
 * audio folder and then works out each row's mark from the audio files present there. Marks are
 * never read from the table file, so the tests put .wav files in place before opening. Refused
 * files must either leave the current table alone or fall back to the unnamed one, depending on
 * how far the file could be trusted to be a table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "eventlog/table_file.h"
#include "eventlog/table_test_dir.h"
#include "support/table_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using TableOpenTest = TableDirTest;

// A table file of one event per name, numbered " 1", " 2", ...
std::string Image(const std::vector<std::string>& names) {
  std::vector<EventRow> rows;
  for (const auto& name : names) {
    // The number is built before the row is added, so the first row reads " 1". The mark is left
    // out and therefore empty.
    rows.push_back({" " + std::to_string(rows.size() + 1), name, " 0.35"});
  }
  return test::TableFileBytes(rows);
}

std::vector<std::string> Marks(const EventTable& table) {
  std::vector<std::string> marks;
  for (int row = 1; row <= table.RowCount(); ++row)
    marks.emplace_back(table.Cell(row, kMarkColumn));
  return marks;
}

// A table with two events in the unnamed table of the start folder, not saved.
void FillUnnamed(EventLog& log) {
  log.NewTable();
  log.Table().AppendEventRow("5_3_2004_7-12_0", " 0.35", "+");
  log.Table().AppendEventRow("5_3_2004_7-12_1", " 0.40", "+");
}

TEST_F(TableOpenTest, OpenMarksOnlyRowsWhoseFileExists) {
  // The audio folder for a.b.evt is obs/a.b, since only the last extension is dropped.
  const auto table =
      Put("obs/a.b.evt",
          Image({"5_3_2004_7-12_0", "5_3_2004_7-12_1", "../x", "a/b", "5_3_2004_7-13_0", "notes"}));
  Put("obs/a.b/5_3_2004_7-12_0.wav", "RIFF");
  // A file named after a row that is no event name: the row still gets no mark.
  Put("obs/a.b/notes.wav", "RIFF");
  Put("obs/a.b/5_3_2004_7-13_0.wav", "RIFF");
  // The row "../x" would lead to this file from inside obs/a.b, and "a/b" to the next one. Both
  // files exist, so the missing marks prove that the names themselves are turned down.
  Put("obs/x.wav", "outside the audio folder");
  Put("obs/a.b/a/b.wav", "below the audio folder");
  EventLog log(dir_);
  // The commands are switched off first so that the popup check below shows that opening a table
  // switches them on.
  log.Table().DisableTableCommands();

  const OpenResult result = log.OpenTable(table);

  ASSERT_TRUE(result.ok);
  EXPECT_FALSE(result.missingFolderWarning.has_value());
  EXPECT_EQ(log.Identity().TableDir, dir_ / "obs");
  EXPECT_EQ(log.Identity().TableFileName, "a.b.evt");
  EXPECT_EQ(log.Identity().AudioFolder, dir_ / "obs" / "a.b");
  EXPECT_EQ(log.Identity().TableName(), "a.b");
  // A mark set on opening is " +" with a leading space, unlike the "+" that these tests pass when
  // appending.
  EXPECT_EQ(Marks(log.Table()), (std::vector<std::string>{" +", "", "", "", " +", ""}));
  EXPECT_EQ(log.Table().EventCount(), 6);
  EXPECT_EQ(log.Table().CountLabel(), "Всего событий: 6");
  EXPECT_EQ(log.Table().Cell(1, kNumberColumn), " 1");
  EXPECT_TRUE(log.Table().TableSaved());
  EXPECT_EQ(log.Table().Popup(), (PopupState{true, true, true, true, true}));
  // The same name rule holds for paths: rows 3 and 4 get no audio path at all, although a file
  // lies where each name points.
  EXPECT_FALSE(log.AudioPathOfRow(3).has_value());
  EXPECT_FALSE(log.AudioPathOfRow(4).has_value());
}

TEST_F(TableOpenTest, MissingAudioFolderIsAnnouncedAndCreated) {
  const auto table = Put("night.evt", Image({"5_3_2004_7-12_0"}));
  EventLog log(dir_);
  const OpenResult result = log.OpenTable(table);
  ASSERT_TRUE(result.ok);
  // The warning does not make the opening fail: ok is true, the folder now exists, and the row has
  // no mark because the new folder is empty.
  ASSERT_TRUE(result.missingFolderWarning.has_value());
  EXPECT_EQ(*result.missingFolderWarning,
            "Не найдена папка аудио-файлов night  ,будет создана новая!");
  EXPECT_TRUE(fs::is_directory(dir_ / "night"));
  EXPECT_EQ(Marks(log.Table()), (std::vector<std::string>{""}));
}

TEST_F(TableOpenTest, APlainFileInTheAudioFolderPlaceIsNoFolder) {
  const auto table = Put("night.evt", Image({"5_3_2004_7-12_0"}));
  // A plain file already holds the name that the folder needs, so the folder can be neither found
  // nor created. The result then carries both the warning and the folder error, and ok is false.
  Put("night", "a file, not the audio folder");
  Put("noname", "a file, not the unnamed table's folder");
  EventLog log(dir_);

  const OpenResult opened = log.OpenTable(table);
  EXPECT_FALSE(opened.ok);
  EXPECT_TRUE(opened.missingFolderWarning.has_value());
  ASSERT_TRUE(opened.folderError.has_value());
  EXPECT_EQ(opened.folderError->folder, dir_ / "night");

  // The unnamed table meets the same obstacle through "noname", and NewTable reports it by its
  // return value.
  const auto error = log.NewTable();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->folder, dir_ / "noname");
}

TEST_F(TableOpenTest, AFolderWithTheAudioFileNameIsNoAudioFile) {
  const auto table = Put("obs.evt", Image({"5_3_2004_7-12_0", "5_3_2004_7-12_1"}));
  // The path exists but is a directory, so a bare existence test would wrongly mark row 1.
  fs::create_directories(dir_ / "obs" / "5_3_2004_7-12_0.wav");
  Put("obs/5_3_2004_7-12_1.wav", "RIFF");
  EventLog log(dir_);
  ASSERT_TRUE(log.OpenTable(table).ok);
  EXPECT_EQ(Marks(log.Table()), (std::vector<std::string>{"", " +"}));
}

TEST_F(TableOpenTest, RelativePathIsTakenFromTheStartFolder) {
  Put("rel.evt", Image({"5_3_2004_7-12_0"}));
  EventLog log(dir_);
  // The process's working directory plays no part: both the table and its new audio folder are
  // found under the folder given to EventLog.
  ASSERT_TRUE(log.OpenTable("rel.evt").ok);
  EXPECT_EQ(log.Identity().TableDir, dir_);
  EXPECT_TRUE(fs::is_directory(dir_ / "rel"));
}

// One file that cannot be opened, the message the user gets for it, and whether the log falls back
// to the unnamed table. The label picks how the file is set up and is also used unchanged as the
// test name, so it must hold letters and digits alone.
struct RefusalCase {
  std::string label;
  std::string image;  // unused for "missing" (no file) and "folder" (a folder of that name)
  LoadStatus status;
  std::string text;
  std::string caption;
  MessageIcon icon;
  bool resetsToUnnamed;
};

class TableRefusalTest : public TableDirTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TableRefusalTest, RefusedFileGivesItsMessageAndKeepsOrResetsTheTable) {
  const RefusalCase& c = GetParam();
  const auto good = Put("good.evt", Image({"5_3_2004_7-12_0", "5_3_2004_7-12_1"}));
  EventLog log(dir_);
  ASSERT_TRUE(log.OpenTable(good).ok);
  // A third, unsaved row is added to the opened table. If the refusal keeps the table, this row
  // and the unsaved state must both survive.
  log.Table().AppendEventRow("5_3_2004_7-14_0", " 0.50", "+");
  fs::path bad = dir_ / "missing.evt";
  if (c.label == "folder") {
    bad = dir_ / "folder.evt";
    fs::create_directory(bad);
  } else if (c.label != "missing") {
    bad = Put("bad.evt", c.image);
  }

  const OpenResult result = log.OpenTable(bad);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.load.status, c.status);
  EXPECT_EQ(result.load.message.text, c.text);
  EXPECT_EQ(result.load.message.caption, c.caption);
  EXPECT_EQ(result.load.message.icon, c.icon);
  // After a reset the log is a fresh unnamed table: no rows, counted as saved, with its folder
  // created. The count label then begins with a space, which the label after a successful opening
  // does not.
  if (c.resetsToUnnamed) {
    EXPECT_TRUE(log.Identity().IsUnnamed());
    EXPECT_EQ(log.Identity().AudioFolder, dir_ / "noname");
    EXPECT_TRUE(fs::is_directory(dir_ / "noname"));
    EXPECT_EQ(log.Table().EventCount(), 0);
    EXPECT_EQ(log.Table().RowCount(), 0);
    EXPECT_TRUE(log.Table().TableSaved());
    EXPECT_EQ(log.Table().CountLabel(), " Всего событий: 0");
  } else {
    EXPECT_EQ(log.Identity().TableFileName, "good.evt");
    EXPECT_EQ(log.Identity().AudioFolder, dir_ / "good");
    EXPECT_EQ(log.Table().EventCount(), 3);
    EXPECT_EQ(log.Table().Cell(3, kNameColumn), "5_3_2004_7-14_0");
    EXPECT_FALSE(log.Table().TableSaved());
  }
}

// A file that cannot be opened, is too short or has a count of 0 leaves the current table in
// place, while damaged records reset it. "truncated" keeps 40 bytes: 4 for the count, 25 for the
// first record, and 11 of the second, which ends 7 characters into its 15-character name. "huge"
// replaces the count with 2^31 - 1 and "negative" with -2. The zero count is built with a repeat
// count because a literal would end at its first null character.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRefusalTest,
    ::testing::Values(
        RefusalCase{"missing", "", LoadStatus::kCannotOpen,
                    "Возможно, файл  занят другим приложением.", "Ошибка при открытии Файла! Form1",
                    MessageIcon::kError, false},
        RefusalCase{"folder", "", LoadStatus::kCannotOpen,
                    "Возможно, файл  занят другим приложением.", "Ошибка при открытии Файла! Form1",
                    MessageIcon::kError, false},
        RefusalCase{"short", std::string(3, '\1'), LoadStatus::kTooShort, "Невозможно открыть файл",
                    "Ошибка чтения файла", MessageIcon::kError, false},
        RefusalCase{"zero", std::string(4, '\0') + Image({"5_3_2004_7-12_0"}).substr(4),
                    LoadStatus::kNoRecords,
                    "Количество записей в файле - 0, невозможно открыть файл.",
                    "Ошибка в структуре файла", MessageIcon::kWarning, false},
        RefusalCase{"truncated", Image({"5_3_2004_7-12_0", "5_3_2004_7-12_1"}).substr(0, 40),
                    LoadStatus::kDamaged, "Невозможно открыть файл", "Ошибка чтения файла",
                    MessageIcon::kError, true},
        RefusalCase{"huge", std::string("\xFF\xFF\xFF\x7F") + Image({"5_3_2004_7-12_0"}).substr(4),
                    LoadStatus::kDamaged, "Невозможно открыть файл", "Ошибка чтения файла",
                    MessageIcon::kError, true},
        RefusalCase{"negative",
                    std::string("\xFE\xFF\xFF\xFF") + Image({"5_3_2004_7-12_0"}).substr(4),
                    LoadStatus::kDamaged, "Невозможно открыть файл", "Ошибка чтения файла",
                    MessageIcon::kError, true}),
    [](const auto& info) { return info.param.label; });

TEST_F(TableOpenTest, WriteThenOpenGivesTheSameCellsAndFreshMarks) {
  EventLog log(dir_);
  FillUnnamed(log);
  log.Table().SetCurrentRow(1);
  // Deleting row 1 renumbers the remaining event to " 1" with a space, whereas a newly appended
  // row gets "2" without one. Both forms must come back from the file exactly so.
  log.DeleteCurrentEvent(false);  // the remaining row now reads " 1"
  // The mark column holds an error text here, which is not stored; after opening, the mark depends
  // on the audio file alone.
  log.Table().AppendEventRow("5_3_2004_7-12_2", " 12.40", "Ошибка при создании файла");
  const auto path = dir_ / "round.evt";
  ASSERT_TRUE(WriteTable(log.Table(), path));
  // Only the second event has a file in the folder of the new table, so row 1 loses its "+" and
  // row 2 gets " +" in place of the error text.
  Put("round/5_3_2004_7-12_2.wav", "RIFF");

  EventLog other(dir_);
  ASSERT_TRUE(other.OpenTable(path).ok);
  ASSERT_EQ(other.Table().EventCount(), 2);
  EXPECT_EQ(other.Table().Row(1), (EventRow{" 1", "5_3_2004_7-12_1", " 0.40", ""}));
  EXPECT_EQ(other.Table().Row(2), (EventRow{"2", "5_3_2004_7-12_2", " 12.40", " +"}));
}

TEST_F(TableOpenTest, NewTableKeepsTheFilesOfTheUnnamedFolder) {
  Put("noname/5_3_2004_7-12_0.wav", "RIFF");
  EventLog log(dir_);
  FillUnnamed(log);
  // NewTable runs twice, once in FillUnnamed and once here. It empties the rows in memory, but the
  // audio file put there beforehand must outlast both calls.
  ASSERT_FALSE(log.NewTable().has_value());
  EXPECT_TRUE(fs::exists(dir_ / "noname" / "5_3_2004_7-12_0.wav"));
  EXPECT_EQ(log.Table().EventCount(), 0);
  EXPECT_TRUE(log.Table().TableSaved());
  EXPECT_TRUE(log.Identity().IsUnnamed());
}

TEST_F(TableOpenTest, NewTableThatCannotCreateItsFolderSaysWhyAndKeepsTheRows) {
  const auto notAFolder = Put("plain", "a file where the start folder should be");
  // The start folder is itself a plain file, so "noname" cannot be created beneath it.
  EventLog log(notAFolder);
  log.Table().AppendEventRow("5_3_2004_7-12_0", " 0.35", "+");
  const auto error = log.NewTable();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->folder, notAFolder / "noname");
  EXPECT_FALSE(error->reason.empty());
  EXPECT_NE(error->Text().find(error->reason), std::string::npos);
  // The rows are still there, so a failed NewTable must not clear the table before its folder is
  // known to exist.
  EXPECT_EQ(log.Table().EventCount(), 1);
}

TEST_F(TableOpenTest, DeleteRemovesTheAudioFileOnlyWhenAskedAndOnlyForEventNames) {
  Put("noname/5_3_2004_7-12_0.wav", "RIFF");
  Put("noname/5_3_2004_7-12_1.wav", "RIFF");
  // From the noname folder, "../x" points to this file and "a/b" to the next one. Deleting those
  // rows with the audio file must not touch either.
  const auto outside = Put("x.wav", "must stay");
  const auto below = Put("noname/a/b.wav", "must stay");
  EventLog log(dir_);
  FillUnnamed(log);
  log.Table().AppendEventRow("../x", " 0.10", "+");
  log.Table().AppendEventRow("a/b", " 0.10", "+");
  log.Table().AppendEventRow("5_3_2004_7-13_0", " 0.10", "+");
  const auto folderNamedLikeTheFile = dir_ / "noname" / "5_3_2004_7-13_0.wav";
  fs::create_directories(folderNamedLikeTheFile);

  // Row 1 is chosen once; after each deletion the next event moves up into the current row, so the
  // five calls work through all five events in order.
  log.Table().SetCurrentRow(1);
  log.DeleteCurrentEvent(false);
  EXPECT_TRUE(fs::exists(dir_ / "noname" / "5_3_2004_7-12_0.wav"));
  log.DeleteCurrentEvent(true);  // row 1 is now 5_3_2004_7-12_1
  EXPECT_FALSE(fs::exists(dir_ / "noname" / "5_3_2004_7-12_1.wav"));
  log.DeleteCurrentEvent(true);  // "../x"
  log.DeleteCurrentEvent(true);  // "a/b"
  // The name is a proper event name, but a directory has its path. The row goes and the directory
  // stays.
  log.DeleteCurrentEvent(true);  // a folder, not an audio file
  EXPECT_EQ(log.Table().EventCount(), 0);
  EXPECT_TRUE(fs::is_directory(folderNamedLikeTheFile));
  EXPECT_EQ(Read(outside), "must stay");
  EXPECT_EQ(Read(below), "must stay");
}

TEST_F(TableOpenTest, DeletingTheLastRowAndThenTheOnlyEventRemovesTheirFiles) {
  Put("noname/5_3_2004_7-12_0.wav", "RIFF");
  Put("noname/5_3_2004_7-12_1.wav", "RIFF");
  EventLog log(dir_);
  FillUnnamed(log);
  // Removing the last row leaves no row below to move up, and removing the only event leaves the
  // table empty. In both cases the file must be that of the row deleted, not of the row chosen
  // afterwards.
  log.Table().SetCurrentRow(2);
  log.DeleteCurrentEvent(true);
  EXPECT_FALSE(fs::exists(dir_ / "noname" / "5_3_2004_7-12_1.wav"));
  ASSERT_EQ(log.Table().EventCount(), 1);
  log.Table().SetCurrentRow(1);
  log.DeleteCurrentEvent(true);
  EXPECT_FALSE(fs::exists(dir_ / "noname" / "5_3_2004_7-12_0.wav"));
  EXPECT_EQ(log.Table().EventCount(), 0);
}

TEST_F(TableOpenTest, DeleteTellsWhichRowWentAndWhichRowIsChosenThen) {
  // Declared before the log, so it is destroyed after it and the pointer given to AddListener
  // stays valid for the log's whole life. Other kinds of change are passed over, to keep the
  // record to removals and choices.
  struct Log : EventTableListener {
    void TableChanged(const TableChange& change) override {
      if (change.kind == TableChangeKind::kRowsRemoved) {
        calls.push_back("remove " + std::to_string(change.first));
      }
    }
    void CurrentRowChosen(int row) override { calls.push_back("show " + std::to_string(row)); }
    std::vector<std::string> calls;
  } observer;
  EventLog log(dir_);
  FillUnnamed(log);
  // Added after the table is filled, so nothing from the appends is recorded.
  log.Table().AddListener(&observer);
  EXPECT_TRUE(log.DeleteCurrentEvent(false));
  EXPECT_TRUE(log.DeleteCurrentEvent(false));
  EXPECT_FALSE(log.DeleteCurrentEvent(false)) << "nothing left to delete";
  // With no row chosen by the test, the last appended one is current, so row 2 goes first and row
  // 1 is chosen next. Emptying the table reports the removal but no new choice, and the third
  // call, which returns false, reports nothing.
  EXPECT_EQ(observer.calls, (std::vector<std::string>{"remove 2", "show 1", "remove 1"}));
}

}  // namespace
}  // namespace sky
