/*
 * Keeps a station's events in one table per month and brings back rows that a stopped recording
 * left in journals. Enter switches months: Leave gives up the old table, then TryEnterCurrent
 * opens the new one, claims it, takes back its journal and opens the journal for new rows. While
 * that fails, the events stay in the log's table in memory, and each later Enter for the month
 * tries again. Tables left behind are written by SettleTable, through Finish or by whoever calls
 * TakeLeftTables. Finish writes the current table and reports whether all events reached their
 * place.
 */
#include "eventlog/monthly_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/durable_io.h"
#include "common/padded_text.h"
#include "eventlog/echo_journal.h"
#include "eventlog/echo_log.h"
#include "eventlog/naming_journal.h"
#include "eventlog/table_file.h"

namespace sky {

namespace fs = std::filesystem;

// Year 2024 and month 3 give "2024-03.evt". SettleOtherMonths relies on this form and its 11
// characters to recognise the station's tables.
std::string MonthTableFileName(int year, int month) {
  return ZeroPadded(year, 4) + "-" + ZeroPadded(month, 2) + ".evt";
}

namespace {

void Tell(const std::function<void(const std::string&)>& to, const std::string& text) {
  if (to) to(text);
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Looks at the entry itself and does not follow links, so a dangling link counts as a name in use.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

TableIdentity IdentityOf(const fs::path& startDir, const fs::path& tablePath) {
  TableIdentity identity;
  identity.StartDir = startDir;
  identity.TableDir = tablePath.parent_path();
  identity.TableFileName = tablePath.filename().string();
  identity.AudioFolder = identity.TableDir / AudioFolderName(identity.TableFileName);
  return identity;
}

// Opens path into log. A damaged table makes the log the unnamed one, whose folder that creates:
// taken back, since a station never uses it.
OpenResult OpenQuietly(EventLog& log, const fs::path& path) {
  std::error_code ec;
  const fs::path unnamedFolder = UnnamedTableIdentity(log.Identity().StartDir).AudioFolder;
  // Noted before the opening, since afterwards a folder just created looks like one that was
  // there.
  const bool unnamedFolderExisted = fs::is_directory(unnamedFolder, ec);
  OpenResult opened = log.OpenTable(path);
  // fs::remove deletes a folder only when it is empty, so files in it cannot be lost here.
  if (!opened.ok && !unnamedFolderExisted) fs::remove(unnamedFolder, ec);
  return opened;
}

std::string LoadFailureText(const fs::path& path, const OpenResult& opened) {
  std::string text =
      path.string() + ": " + opened.load.message.caption + ": " + opened.load.message.text;
  if (!opened.load.systemReason.empty()) text += " (" + opened.load.systemReason + ")";
  return text;
}

// A name beside path that nothing has: PATH.SUFFIX, else PATH.SUFFIX-2, -3, ...
fs::path FreeNameBeside(const fs::path& path, const std::string& suffix, int attempt) {
  // For 2024-03.evt and "held", attempt 1 gives 2024-03.evt.held and attempt 2 gives
  // 2024-03.evt.held-2. Whether the name is free is for the caller to test.
  fs::path name = path;
  name += "." + suffix + (attempt > 1 ? "-" + std::to_string(attempt) : "");
  return name;
}

// Writes the rows under the first free "held" name and returns that name. Only a taken name leads
// to another attempt; a failed write ends the search with its reason.
std::optional<fs::path> WriteRowsAside(const EventTable& table, const fs::path& path,
                                       std::string* error) {
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const fs::path aside = FreeNameBeside(path, "held", attempt);
    if (Exists(aside)) continue;
    if (!WriteTable(table, aside, error)) return std::nullopt;
    return aside;
  }
  Fail(error, path.string() + ": no free name beside it");
  return std::nullopt;
}

// The tone detector's lines that a killed recording journalled, into the echoes file of the
// table of table's rows; a failure leaves them in the journal and is the settling's problem.
void SettleEchoes(const fs::path& tablePath, const EventTable& table, SettledTable& result) {
  std::string reason;
  if (SettleEchoJournal(tablePath, table, &reason)) return;
  result.ok = false;
  result.error = EchoFilePath(tablePath).string() + " could not be written, so its lines stay in " +
                 EchoJournalPath(tablePath).string() + ": " + reason;
}

}  // namespace

std::optional<fs::path> SetTableAside(const fs::path& path, std::string* error) {
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const fs::path aside = FreeNameBeside(path, "damaged", attempt);
    std::error_code ec;
    // A second name first, then the first one goes: at no moment is the file without a name,
    // and nothing already there is replaced.
    fs::create_hard_link(path, aside, ec);
    // Creating the link is itself the test for a free name: a taken one fails here and the next
    // number is tried.
    if (ec == std::errc::file_exists) continue;
    if (ec) {
      // The link can also fail because the file system has none. The rename used instead would
      // replace an existing file, so the name is tested first.
      if (Exists(aside)) continue;
      fs::rename(path, aside, ec);
      if (ec) {
        Fail(error, path.string() + " cannot be set aside: " + ec.message());
        return std::nullopt;
      }
    } else {
      fs::remove(path, ec);
    }
    SyncFolder(path.parent_path());
    return aside;
  }
  Fail(error, path.string() + " cannot be set aside: no free name beside it");
  return std::nullopt;
}

// Writes the journalled rows of a table that is not being recorded into its file. The order
// protects the rows: the claim comes first, then the table is read and the journal taken back, and
// the journal is removed only after the file is written. A failure on the way returns with the
// journal still in place.
SettledTable SettleTable(const fs::path& startDir, const fs::path& tablePath) {
  SettledTable result;
  const TableIdentity identity = IdentityOf(startDir, tablePath);
  const fs::path journal = RowJournalPath(tablePath);
  // A run killed just after an event file got its name may have left only its announcement.
  const bool hasJournal = Exists(journal) || Exists(NamingJournalPath(tablePath));
  std::error_code ec;
  if (!fs::is_directory(identity.AudioFolder, ec)) {
    // With neither folder nor journal there is nothing to settle, and no folder is created for it.
    if (!hasJournal) return result;
    if (const auto folderError = EnsureFolder(identity.AudioFolder)) {
      result.ok = false;
      result.error = folderError->Text();
      return result;
    }
  }
  // The claim lives in this local until the function returns, so it covers the reading, the
  // writing and the removal of the journal.
  RecordingClaim::Result claimed = RecordingClaim::Take(identity);
  if (!claimed.claim) {
    // Another recorder settles it when it is done with it.
    if (claimed.heldElsewhere) return result;
    result.ok = false;
    result.error = claimed.error;
    return result;
  }
  result.leftoversRemoved = claimed.leftoversRemoved;
  if (!hasJournal) {
    // Every row is in the table file; only the echo lines of its events may be missing.
    if (Exists(EchoJournalPath(tablePath))) {
      EventLog log(startDir);
      if (Exists(tablePath) && !OpenQuietly(log, tablePath).ok) {
        result.ok = false;
        result.error = tablePath.string() + " cannot be read; its echo lines stay in " +
                       EchoJournalPath(tablePath).string();
        return result;
      }
      SettleEchoes(tablePath, log.Table(), result);
    }
    return result;
  }
  EventLog log(startDir);
  const auto status = fs::symlink_status(tablePath, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      result.ok = false;
      result.error =
          tablePath.string() + ": not a table file; its events stay in " + journal.string();
      return result;
    }
    const OpenResult opened = OpenQuietly(log, tablePath);
    if (!opened.ok) {
      std::string reason;
      // The unreadable file gives up its name so that a new table can be written there. Without a
      // free name the settling stops, and the old bytes and the journal both stay.
      result.setAside = SetTableAside(tablePath, &reason);
      if (!result.setAside) {
        result.ok = false;
        result.error = reason;
        return result;
      }
    }
  }
  // True when there was no file or it could not be opened. The log must then be pointed at this
  // table and emptied, or the journal's rows would be taken back into another one.
  if (log.Identity().TablePath() != tablePath) {
    log.SetIdentity(identity);
    log.Table().Clear();
  }
  std::string reason;
  const std::optional<int> taken = TakeBackJournalRows(log, &reason);
  if (!taken) {
    result.ok = false;
    result.error = reason;
    return result;
  }
  // A table set aside is written anew even when the journal gave no rows, so the month has a
  // readable file again. With no rows and nothing set aside, the file already holds everything and
  // is not touched.
  if ((*taken > 0 || result.setAside) && !WriteTable(log.Table(), tablePath, &reason)) {
    result.ok = false;
    result.error = tablePath.string() + " could not be written, so its events stay in " +
                   journal.string() + ": " + reason;
    return result;
  }
  result.rowsTakenBack = *taken;
  // Only now are the rows in the table file; a stop at an earlier point leaves them in the journal
  // for the next settling.
  fs::remove(journal, ec);
  SyncFolder(tablePath.parent_path());
  SettleEchoes(tablePath, log.Table(), result);
  return result;
}

MonthlyTables::MonthlyTables(EventLog& log, fs::path folder, Reports reports,
                             DurabilityRounds* rounds)
    : log_(log), folder_(std::move(folder)), reports_(std::move(reports)), rounds_(rounds) {}

MonthlyTables::~MonthlyTables() = default;

void MonthlyTables::Problem(const std::string& text) {
  ++problems_;
  Tell(reports_.problem, text);
}

// Counts the rows kept only in memory for the current month. The path is compared because the log
// may still show the month just left: after a change from 2024-03 to 2024-04 its rows belong to
// 2024-03.evt and must not be carried into the new table.
int MonthlyTables::HeldRows() const {
  if (claim_ || !started_) return 0;
  if (log_.Identity().TablePath() != folder_ / MonthTableFileName(year_, month_)) return 0;
  return log_.Table().EventCount();
}

// Meant to be called repeatedly: for a month already entered it returns at once, and for one that
// could not be entered it tries again.
bool MonthlyTables::Enter(int year, int month, std::string* error) {
  if (started_ && year == year_ && month == month_) {
    if (claim_) return true;
    return TryEnterCurrent(error);
  }
  const bool first = !started_;
  // Must run before year_ and month_ change, because HeldRows and TryEnterCurrent take the month
  // to be left from them.
  if (started_) Leave();
  year_ = year;
  month_ = month;
  started_ = true;
  if (!first && reports_.monthBegun) reports_.monthBegun(MonthTableFileName(year, month));
  return TryEnterCurrent(error);
}

void MonthlyTables::Leave() {
  // One last attempt for the held rows. If it succeeds, claim_ is set and the table is left in the
  // normal way below; if not, the rows are written under a "held" name, since the next month will
  // replace them in the log.
  if (!claim_ && HeldRows() > 0 && !TryEnterCurrent(nullptr)) {
    std::string reason;
    const int held = HeldRows();
    const auto aside = WriteRowsAside(log_.Table(), log_.Identity().TablePath(), &reason);
    ++misplaced_;
    Problem(aside ? std::to_string(held) + " events of " + log_.Identity().TableFileName +
                        " were written to " + aside->string() + ": their table could not be entered"
                  : std::to_string(held) + " events of " + log_.Identity().TableFileName +
                        " could not be written anywhere: " + reason);
    return;
  }
  if (!claim_) return;
  // Every row of the table is in its file or in its journal: written into the file later, off
  // the recorder's side.
  left_.push_back(log_.Identity().TablePath());
  // The journal is closed but not removed, because rows missing from the file are taken from it
  // later. The claim is released as well, since SettleTable takes its own.
  journal_.reset();
  claim_.reset();
}

bool MonthlyTables::TryEnterCurrent(std::string* error) {
  const std::string fileName = MonthTableFileName(year_, month_);
  const fs::path path = folder_ / fileName;
  const TableIdentity identity = IdentityOf(log_.Identity().StartDir, path);
  // Rows of this month that no table could take yet: kept through the attempt.
  EventRows held;
  // A copy, because opening or clearing the log's table below replaces its rows.
  if (HeldRows() > 0) held = log_.Table().Rows().Clone();
  // Every failed attempt leaves through here. The log is given this month's identity and the held
  // rows again, so HeldRows counts them and the next attempt starts from the same state.
  auto notEntered = [&](const std::string& reason) {
    journal_.reset();
    claim_.reset();
    log_.SetIdentity(identity);
    log_.Table().SetLoadedRows(held.Clone());
    log_.Table().SetTableSaved(held.empty());
    if (reason != lastError_) {
      // Said once, not at every event while the cause lasts.
      Problem(fileName + " cannot be entered, so its events are held in memory: " + reason);
      lastError_ = reason;
    }
    return Fail(error, reason);
  };

  std::error_code ec;
  bool opened = false;
  const auto status = fs::symlink_status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return notEntered(path.string() + ": not a table file");
    const OpenResult result = OpenQuietly(log_, path);
    if (result.ok) {
      if (result.missingFolderWarning) Tell(reports_.notice, *result.missingFolderWarning);
      opened = true;
    } else if (result.load.ok() && result.folderError) {
      // The table itself was readable and only its audio folder failed, so the file must not be
      // set aside as damaged.
      return notEntered(result.folderError->Text());
    } else {
      // The file's bytes are kept under another name; the month begins afresh.
      std::string reason;
      const auto aside = SetTableAside(path, &reason);
      if (!aside) return notEntered(LoadFailureText(path, result) + "; " + reason);
      ++misplaced_;
      Problem(LoadFailureText(path, result) + "; it was set aside as " + aside->string() +
              " and the month's table begun afresh");
    }
  }
  if (!opened) {
    if (const auto folderError = EnsureFolder(identity.AudioFolder)) {
      return notEntered(folderError->Text());
    }
    log_.SetIdentity(identity);
    log_.Table().Clear();
  }
  RecordingClaim::Result claimed = RecordingClaim::Take(log_.Identity());
  // From here to the end claimed.claim is a local, so a failure in between releases the claim by
  // itself.
  if (!claimed.claim) return notEntered(claimed.error);
  if (claimed.leftoversRemoved > 0) {
    Tell(reports_.notice,
         "removed " + std::to_string(claimed.leftoversRemoved) +
             " unfinished files that an earlier recording left when it was killed");
  }
  std::string reason;
  // Rows of an earlier run come back before the journal is opened for new ones, and before the
  // held rows are numbered after them.
  const std::optional<int> taken = TakeBackJournalRows(log_, &reason);
  if (!taken) return notEntered(reason);
  if (*taken > 0) {
    Tell(reports_.notice, std::to_string(*taken) + " events of " + fileName +
                              " that an earlier recording left unsaved when it was stopped "
                              "were taken back from its journal");
  }
  // And the tone detector's lines of its events, before new ones join their journal.
  if (!SettleEchoJournal(path, log_.Table(), &reason)) {
    // Reported but no reason to refuse the month: the echo lines stay in their journal and events
    // can still be recorded.
    Problem(EchoFilePath(path).string() + " could not be written, so its lines stay in " +
            EchoJournalPath(path).string() + ": " + reason);
  }
  journal_ = RowJournal::Open(log_.Table(), path, reports_.journalError, &reason, rounds_);
  if (!journal_) return notEntered("its journal cannot be written: " + reason);
  // From now on the month counts as entered and HeldRows returns 0, which is why the held rows are
  // joined from the copy.
  claim_ = std::move(claimed.claim);
  if (!held.empty()) {
    // The rows held while the month could not be entered join its table and journal.
    std::unordered_set<std::string> names;
    for (int row = 1; row <= log_.Table().RowCount(); ++row) {
      names.emplace(log_.Table().Cell(row, kNameColumn));
    }
    EventRows all = log_.Table().Rows().Clone();
    const size_t before = all.size();
    for (const EventRowView row : held) {
      // A held event whose name is already in the table, from the file or from the journal, is not
      // added twice.
      if (!names.emplace(row[kNameColumn]).second) continue;
      EventRow copy = row.Copy();
      // Numbers continue after the rows present: with 3 in the table and 2 new ones held, the new
      // ones become 4 and 5.
      copy[kNumberColumn] = std::to_string(all.size() + 1);
      all.Append(copy);
    }
    // Only the rows from index `before` on are new to the journal; in the example above that is 3,
    // the first held row. This has to come before the next line, which moves `all` away.
    journal_->AppendRows(all, before);
    log_.Table().SetLoadedRows(std::move(all));
    // The joined rows are in the journal but not in the table file, so Finish must still write it.
    log_.Table().SetTableSaved(false);
    log_.MarkAudioFiles();
  }
  // Forgotten on success, so the same cause is reported again if it returns later.
  lastError_.clear();
  return true;
}

// Settles the station's tables in the folder other than the given month's, and returns what
// failed. The names are collected before any table is settled, because settling adds and removes
// files in the folder being listed. The set keeps a month found by its table, journal and audio
// folder from being settled more than once.
std::vector<std::string> MonthlyTables::SettleOtherMonths(int year, int month) {
  std::set<std::string> tables;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string tableName = name;
    // A month may have left only a journal or an audio folder, so these names are turned back into
    // the table name too.
    if (!IsRowJournalName(name, &tableName)) IsNamingJournalName(name, &tableName);
    if (AudioFolderName(tableName) == tableName) tableName += ".evt";
    // Only the station's own names: YYYY-MM.evt.
    int y = 0, m = 0;
    char tail[8] = {};
    // Building the name again from the numbers rejects what sscanf lets through: "2024- 3.evt" has
    // 11 characters and reads as 2024 and 3, but the name made from these is "2024-03.evt".
    if (tableName.size() != 11 || std::sscanf(tableName.c_str(), "%4d-%2d%4s", &y, &m, tail) != 3 ||
        MonthTableFileName(y, m) != tableName) {
      continue;
    }
    // The given month's table is left alone.
    if (y == year && m == month) continue;
    tables.insert(tableName);
  }
  std::vector<std::string> problems;
  for (const std::string& table : tables) {
    const SettledTable settled = SettleTable(log_.Identity().StartDir, folder_ / table);
    if (settled.leftoversRemoved > 0) {
      Tell(reports_.notice, "removed " + std::to_string(settled.leftoversRemoved) +
                                " unfinished files in " + table +
                                " that an earlier recording left when it was killed");
    }
    if (settled.rowsTakenBack > 0) {
      Tell(reports_.notice, std::to_string(settled.rowsTakenBack) + " events of " + table +
                                " that an earlier recording left unsaved were written into it");
    }
    // Reported apart from the failure below: a table can be set aside and its events still be
    // written, or both can go wrong.
    if (settled.setAside) {
      ++misplaced_;
      Problem(table + " could not be read; it was set aside as " + settled.setAside->string() +
              " and its journalled events written into a new " + table);
    }
    if (!settled.ok) {
      ++misplaced_;
      Problem(settled.error);
      problems.push_back(settled.error);
    }
  }
  return problems;
}

// Hands the list over and leaves it empty, so Finish does not settle the same tables again.
std::vector<fs::path> MonthlyTables::TakeLeftTables() { return std::exchange(left_, {}); }

// Ends the recording: writes the current table or the held rows, then settles the tables left
// behind. The result is also false when an earlier problem put events or a table somewhere other
// than their place, even if everything succeeds here.
bool MonthlyTables::Finish(std::vector<std::string>* problems) {
  bool ok = misplaced_ == 0;
  auto problem = [&](const std::string& text) {
    ok = false;
    Problem(text);
    if (problems) problems->push_back(text);
  };
  // A last attempt to enter; on success the held rows are in the table and are written with it
  // below.
  if (started_ && !claim_ && HeldRows() > 0) TryEnterCurrent(nullptr);
  if (claim_) {
    std::string reason;
    // A table already saved is not written again; its journal is then simply removed.
    if (!log_.Table().TableSaved() &&
        !WriteTable(log_.Table(), log_.Identity().TablePath(), &reason)) {
      // An empty journal keeps nothing: a disk without room refused the rows too.
      const bool kept = journal_ && journal_->Size() > 0;
      // An empty journal would give the next start nothing to take back, so it is not left lying
      // there. One with rows stays, and the message names it.
      if (journal_ && !kept) journal_->Remove();
      problem("the table could not be written: " + reason +
              (kept ? "; its events are kept in " + journal_->Path().string() +
                          " and taken into the table by the next start"
                    : std::string()));
    } else {
      log_.Table().SetTableSaved(true);
      if (journal_) journal_->Remove();
    }
    journal_.reset();
  } else if (HeldRows() > 0) {
    std::string reason;
    const auto aside = WriteRowsAside(log_.Table(), log_.Identity().TablePath(), &reason);
    problem(aside ? std::to_string(HeldRows()) + " events of " + log_.Identity().TableFileName +
                        " were written to " + aside->string() + ": their table could not be entered"
                  : std::to_string(HeldRows()) + " events of " + log_.Identity().TableFileName +
                        " could not be written anywhere: " + reason);
    log_.Table().SetTableSaved(true);
  }
  // Months that were left and not fetched through TakeLeftTables still have rows in their
  // journals, which go into their files here.
  for (const fs::path& table : TakeLeftTables()) {
    const SettledTable settled = SettleTable(log_.Identity().StartDir, table);
    if (!settled.ok) problem(settled.error);
  }
  return ok;
}

}  // namespace sky
