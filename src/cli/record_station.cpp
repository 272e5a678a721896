/*
 * Holds together the parts of a station run; one whose option is not given stays null or empty,
 * and the methods test for that. Rows arrive through the table listener and feed the event counts,
 * the recorder's side picks the month's table, and the main thread settles tables left behind,
 * writes the metrics and finishes. State shared with the workers is read in short locked
 * stretches, while settling tables and writing the metrics file happen outside them.
 * EnterFirstMonth must come before recording, since it creates the tables that the journal, the
 * chooser and Finish depend on.
 */
#include "cli/record_station.h"

#include <system_error>
#include <utility>

#include "cli/absolute_path.h"
#include "common/leftover_files.h"
#include "common/safe_file.h"
#include "eventlog/event_name.h"
#include "eventlog/history_log.h"

namespace sky {

namespace fs = std::filesystem;

RecordStation::RecordStation(const RecordArguments& arguments, EventLog& log,
                             const RecordingClock& clock,
                             std::function<void(const std::string&)> say, DurabilityRounds& rounds)
    : log_(log),
      clock_(clock),
      rounds_(rounds),
      say_(std::move(say)),
      startDir_(log.Identity().StartDir) {
  startTime_ = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  if (arguments.stationDir) stationDir_ = AbsolutePath(*arguments.stationDir);
  if (const uint64_t mib = MinFreeMiB(arguments); mib > 0) {
    // The shift turns MiB into bytes: 500 becomes 524,288,000. With a minimum of 0 no guard is
    // made, and Guard() returns null.
    guard_ = std::make_unique<DiskGuard>(space_, mib << 20, [this](bool saving, uint64_t free) {
      say_(saving ? "the disk has room again: event files are written again"
                  : "less than the minimum free on the disk: events are listed without their "
                    "files");
      History(FormatFileSavingLine(clock_.NowUtc(), saving, free));
    });
  }
  if (arguments.metricsPath) {
    metricsPath_ = AbsolutePath(*arguments.metricsPath);
    // A rewrite killed halfway leaves its temporary file beside the metrics file.
    const std::string name = metricsPath_->filename().string();
    RemoveUnlockedLeftovers(metricsPath_->parent_path(), [&name](const std::string& candidate) {
      return IsSaveTemporaryOf(candidate, name);
    });
  }
  // Registered last, when the members that TableChanged uses are ready; the destructor takes it
  // off again, so that the table keeps no pointer to a dead listener.
  log_.Table().AddListener(this);
}

RecordStation::~RecordStation() { log_.Table().RemoveListener(this); }

bool RecordStation::EnterFirstMonth(std::string* error) {
  if (!stationDir_) return true;
  std::error_code ec;
  fs::create_directory(*stationDir_, ec);
  // This test decides, not the error of create_directory: a folder that was already there passes,
  // while a plain file of that name, or a missing parent (only the last folder is created), is
  // refused.
  if (!fs::is_directory(*stationDir_, ec)) {
    if (error) *error = stationDir_->string() + ": the station folder cannot be made";
    return false;
  }
  tables_ = std::make_unique<MonthlyTables>(
      log_, *stationDir_,
      MonthlyTables::Reports{
          [this](const std::string& fileName) {
            History(FormatNewMonthLine(clock_.NowUtc(), fileName));
          },
          say_,
          [this](const std::string& text) {
            say_(text);
            History(FormatTableProblemLine(clock_.NowUtc(), text));
          },
          [this](const std::string& text) {
            say_(
                "the journal of the table cannot be written, so its events are safe only "
                "when the table is saved: " +
                text);
          }},
      &rounds_);
  // One reading of the clock serves both calls below; with two, a month turning in between would
  // make the month spared from settling differ from the month entered.
  const UtcTime now = clock_.NowUtc();
  // Whatever a killed run left in the other months: their journals and unfinished files.
  tables_->SettleOtherMonths(now.year, now.month);
  return tables_->Enter(now.year, now.month, error);
}

void RecordStation::ChooseTableFor(const StartMinute& start) {
  // A month that cannot be entered says so itself, once.
  tables_->Enter(start.year, start.month);
}

void RecordStation::SettleLeftTables(LockedSyncCall& sync) {
  if (!tables_) return;
  std::vector<fs::path> left;
  {
    // Only the taking of the list needs the lock. The tables are then read and written without
    // keeping a worker waiting, which is why the loop uses startDir_ and not the log's identity.
    auto lock = sync.Lock();
    left = tables_->TakeLeftTables();
  }
  for (const fs::path& table : left) {
    const SettledTable settled = SettleTable(startDir_, table);
    if (!settled.ok) {
      say_(settled.error);
      History(FormatTableProblemLine(clock_.NowUtc(), settled.error));
      // The table has already been taken off the list, so this method does not try it again; the
      // count makes Finish return false and shows up in the metrics as a table problem.
      ++settleProblems_;
    }
  }
}

bool RecordStation::Finish() {
  if (!tables_) return true;
  // Called before settleProblems_ is looked at, so that the current table is written even when an
  // earlier one could not be settled.
  const bool finished = tables_->Finish(nullptr);
  return finished && settleProblems_ == 0;
}

void RecordStation::TableChanged(const TableChange& change) {
  if (change.kind != TableChangeKind::kRowsInserted) return;
  for (int number = change.first; number < change.first + change.count; ++number) {
    // The start time is read from the event's name, not from the clock. A row whose name does not
    // parse has no hour to be counted in and is passed over, so the total can be lower than the
    // number of rows.
    const auto fields = ParseEventName(log_.Table().Cell(number, kNameColumn));
    if (!fields) continue;
    UtcTime start;
    start.year = fields->year;
    start.month = fields->month;
    start.day = fields->day;
    start.hour = fields->hour;
    start.minute = fields->minute;
    events_.Add(start);
  }
}

void RecordStation::History(const std::string& line) {
  std::string error;
  // A station's lines stay in its folder, also while the log is briefly on no table of it.
  const fs::path folder = stationDir_ ? *stationDir_ : log_.Identity().TableDir;
  if (!AppendHistoryText(folder, line, &error)) say_("history log: " + error);
}

void RecordStation::WriteMetricsIfDue(LockedSyncCall& sync, HeadlessHost& host,
                                      const SharedRecordingState& shared,
                                      const TableRecorder& recorder, bool force) {
  if (!metricsPath_) return;
  if (!metricsSchedule_.TakeIfDue(std::chrono::steady_clock::now(), force)) return;
  StationMetrics metrics;
  fs::path folder;
  {
    // The folder is copied along with the counts so that the free space can be asked for after the
    // lock is released. The table figures further down take the lock a second time, so a row may
    // arrive between the two stretches.
    auto lock = sync.Lock();
    metrics.eventsTotal = events_.Total();
    metrics.eventsThisHour = events_.InHourOf(clock_.NowUtc());
    metrics.lastEventStart = events_.LastStart();
    folder = log_.Identity().AudioFolder;
  }
  metrics.lostAudioSeconds = host.LostSeconds();
  metrics.triggerLevel = shared.triggerLevel.load();
  metrics.peakInputLevel = host.TakePeakLevel();
  metrics.filesHeldBack = static_cast<uint64_t>(recorder.FilesHeldBack());
  metrics.filesFailed = static_cast<uint64_t>(recorder.FilesLost());
  if (tables_) {
    auto lock = sync.Lock();
    metrics.tableProblems = static_cast<uint64_t>(tables_->Problems() + settleProblems_);
    metrics.heldEvents = static_cast<uint64_t>(tables_->HeldRows());
  }
  metrics.freeBytes = space_.FreeBytes(folder);
  metrics.startTime = startTime_;
  if (toneDetector_) metrics.rejected = host.Rejected();
  std::string error;
  // A failed write is reported and nothing more: the recording goes on, and the next call that is
  // due writes the file anew.
  if (!WriteFileReplacing(*metricsPath_, FormatStationMetrics(metrics), &error)) {
    say_("metrics: " + error);
  }
}

}  // namespace sky
