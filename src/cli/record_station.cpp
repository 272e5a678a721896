#include "cli/record_station.h"

#include <system_error>
#include <utility>

#include "common/safe_file.h"
#include "eventlog/event_name.h"
#include "eventlog/history_log.h"

namespace sky {

namespace fs = std::filesystem;

RecordStation::RecordStation(const RecordArguments& arguments, EventLog& log,
                             const RecordingClock& clock,
                             std::function<void(const std::string&)> say)
    : log_(log), clock_(clock), say_(std::move(say)) {
  startTime_ = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  if (arguments.stationDir) stationDir_ = fs::absolute(*arguments.stationDir);
  if (const uint64_t mib = MinFreeMiB(arguments); mib > 0) {
    guard_ = std::make_unique<DiskGuard>(space_, mib << 20, [this](bool saving, uint64_t free) {
      say_(saving ? "the disk has room again: event files are written again"
                  : "less than the minimum free on the disk: events are listed without their "
                    "files");
      History(FormatFileSavingLine(clock_.NowUtc(), saving, free));
    });
  }
  if (arguments.metricsPath) metricsPath_ = fs::absolute(*arguments.metricsPath);
  log_.Table().AddListener(this);
}

RecordStation::~RecordStation() { log_.Table().RemoveListener(this); }

bool RecordStation::EnterFirstMonth(std::string* error) {
  if (!stationDir_) return true;
  std::error_code ec;
  fs::create_directory(*stationDir_, ec);
  if (!fs::is_directory(*stationDir_, ec)) {
    if (error) *error = stationDir_->string() + ": the station folder cannot be made";
    return false;
  }
  tables_ = std::make_unique<MonthlyTables>(
      log_, *stationDir_,
      MonthlyTables::Reports{[this](const std::string& fileName) {
                               History(FormatNewMonthLine(clock_.NowUtc(), fileName));
                             },
                             say_});
  const UtcTime now = clock_.NowUtc();
  return tables_->Enter(now.year, now.month, error);
}

void RecordStation::ChooseTableFor(const StartMinute& start) {
  std::string error;
  if (tables_->Enter(start.year, start.month, &error)) {
    lastMoveError_.clear();
  } else if (error != lastMoveError_) {
    // Said once, not at every event while the cause lasts.
    say_(error);
    lastMoveError_ = error;
  }
}

void RecordStation::TableChanged(const TableChange& change) {
  if (change.kind != TableChangeKind::RowsInserted) return;
  for (int number = change.first; number < change.first + change.count; ++number) {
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
  if (!AppendHistoryText(log_.Identity().TableDir, line, &error)) say_("history log: " + error);
}

void RecordStation::WriteMetricsIfDue(LockedSyncCall& sync, HeadlessHost& host,
                                      const SharedRecordingState& shared,
                                      const TableRecorder& recorder, bool force) {
  if (!metricsPath_) return;
  if (!metricsSchedule_.TakeIfDue(std::chrono::steady_clock::now(), force)) return;
  StationMetrics metrics;
  fs::path folder;
  {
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
  metrics.freeBytes = space_.FreeBytes(folder);
  metrics.startTime = startTime_;
  std::string error;
  if (!WriteFileReplacing(*metricsPath_, FormatStationMetrics(metrics), &error)) {
    say_("metrics: " + error);
  }
}

}  // namespace sky
