// A station folder that keeps one table a UTC month: DIR/YYYY-MM.evt with its audio folder
// DIR/YYYY-MM. The recording moves from one month's table to the next at the first event of the
// new month; a month whose table exists is appended to. Every row is journalled as it comes
// (row_journal.h), so that the table that is left need not be written on the recorder's side:
// it is settled (its journal's rows written into it) by the main thread afterwards, and by the
// next start after a kill.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/durability_rounds.h"
#include "eventlog/event_log.h"
#include "eventlog/recording_claim.h"
#include "eventlog/row_journal.h"

namespace sky {

// "2026-12.evt".
std::string MonthTableFileName(int year, int month);

// Moves a file that cannot be used as a table out of the way, keeping every byte: PATH becomes
// PATH.damaged (or PATH.damaged-2, -3, ... when that is taken); nothing is ever replaced. The
// new path, or nothing (with the reason) when it could not be moved.
std::optional<std::filesystem::path> SetTableAside(const std::filesystem::path& path,
                                                   std::string* error = nullptr);

// What became of a table that no recording has open any more.
struct SettledTable {
  bool ok = true;
  std::string error;                              // why its rows are not all in it yet
  int rowsTakenBack = 0;                          // journal rows written into the table
  int leftoversRemoved = 0;                       // unfinished files of a killed recording
  std::optional<std::filesystem::path> setAside;  // a damaged table file moved there
};

// The table at tablePath gets the rows of its journal and the journal goes; a killed
// recording's unfinished files in its folders are removed. Done under the audio folder's claim;
// a table another recorder holds is left alone. The journal stays when the table cannot be
// written, so that nothing is lost. Main thread.
SettledTable SettleTable(const std::filesystem::path& startDir,
                         const std::filesystem::path& tablePath);

class MonthlyTables {
 public:
  struct Reports {
    // A new month's table was made current (not at the first Enter of the run).
    std::function<void(const std::string& tableFileName)> monthBegun;
    // What the user should know: a failed move, leftovers removed, a folder made anew.
    std::function<void(const std::string& text)> notice;
    // A month's table could not be used as it was: text for the history and standard error.
    std::function<void(const std::string& text)> problem;
    // The first journal append that failed.
    std::function<void(const std::string& text)> journalError;
  };

  // log, the folder and rounds (optional: the journals' syncs wait for its rounds) must outlive
  // this object.
  MonthlyTables(EventLog& log, std::filesystem::path folder, Reports reports,
                DurabilityRounds* rounds = nullptr);
  ~MonthlyTables();

  // Main thread before recording and the host's side during it: makes the table of the month
  // current unless it is already. The month's table is opened when it exists (taking back the
  // rows a killed recording journalled), else begun empty with its audio folder, and claimed; a
  // table file that cannot be read is set aside and the month begun afresh. A month that cannot
  // be entered at all (its folder cannot be made, another recorder holds it) is still the
  // current month: its rows are held in memory and the next call tries again. The month left
  // is kept for SettleLeftTables. False (with the reason) while the month is not entered.
  bool Enter(int year, int month, std::string* error = nullptr);

  // Main thread before the first Enter: every other month's table in the folder is settled (its
  // journal taken back, the unfinished files of a killed run removed). The problems, as texts.
  std::vector<std::string> SettleOtherMonths(int year, int month);

  // Host's side: the tables left since the last call, to settle off the recorder's side.
  std::vector<std::filesystem::path> TakeLeftTables();

  // At the end, after recording: the current month once more if it is held, then its table
  // written and its journal removed. False with the reasons when rows are not where they belong.
  bool Finish(std::vector<std::string>* problems);

  bool HasTable() const { return claim_ != nullptr; }
  // Events held in memory because their month's table could not be entered.
  int HeldRows() const;
  // Times a month's table could not be used as it was (set aside, or not entered).
  int Problems() const { return problems_; }
  RowJournal* Journal() { return journal_.get(); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  bool TryEnterCurrent(std::string* error);
  void Leave();
  void Problem(const std::string& text);

  EventLog& log_;
  const std::filesystem::path folder_;
  Reports reports_;
  DurabilityRounds* rounds_;
  int year_ = 0;
  int month_ = 0;
  bool started_ = false;
  std::unique_ptr<RecordingClaim> claim_;
  std::unique_ptr<RowJournal> journal_;
  std::vector<std::filesystem::path> left_;
  std::string lastError_;
  int problems_ = 0;
  int misplaced_ = 0;  // problems that left events (or a table's bytes) out of their table
};

}  // namespace sky
