// What `record` adds for a station left alone: the month's table in the station folder, the
// disk guard, and the metrics file, each only when its option asks for it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/headless_host.h"
#include "cli/record_arguments.h"
#include "common/free_space.h"
#include "eventlog/event_log.h"
#include "eventlog/monthly_tables.h"
#include "recording/disk_guard.h"
#include "recording/recording_clock.h"
#include "recording/shared_state.h"
#include "recording/station_metrics.h"
#include "recording/sync_call.h"
#include "recording/table_chooser.h"
#include "recording/table_recorder.h"

namespace sky {

class RecordStation final : public TableChooser, private EventTableListener {
 public:
  // All references must outlive the station. say reports a line on standard error. The months'
  // journals leave their syncs to rounds.
  RecordStation(const RecordArguments& arguments, EventLog& log, const RecordingClock& clock,
                std::function<void(const std::string&)> say, DurabilityRounds& rounds);
  ~RecordStation() override;
  RecordStation(const RecordStation&) = delete;
  RecordStation& operator=(const RecordStation&) = delete;

  // Main thread, before recording, with --station-dir: makes the table of the clock's month
  // current (creating the folder when it is missing). False with the reason.
  bool EnterFirstMonth(std::string* error);

  // Main thread, outside the workers' lock: the month tables left since the last call get the
  // rows of their journals, off the recorder's side.
  void SettleLeftTables(LockedSyncCall& sync);
  // Main thread, after recording, with --station-dir: the current month's table written (its
  // journal removed) and every table left settled. False when any event is not where it
  // belongs (said on standard error and in the history).
  bool Finish();
  // The current table's journal with --station-dir; under the workers' lock.
  RowJournal* Journal() { return tables_ ? tables_->Journal() : nullptr; }

  // For the table recorder's services; null when not asked for.
  TableChooser* Chooser() { return tables_ ? this : nullptr; }
  DiskGuard* Guard() { return guard_.get(); }

  // Main thread, before recording: the tone detector finds the events, so the metrics count the
  // interference it rejects.
  void SetToneDetector(bool on) { toneDetector_ = on; }

  // Host's side, inside the recorder's synchronised call.
  void ChooseTableFor(const StartMinute& start) override;

  // Main thread, outside the workers' lock: rewrites the metrics file when a minute has passed
  // since the last time (or now, with force). sync, host, shared and recorder as recording.
  void WriteMetricsIfDue(LockedSyncCall& sync, HeadlessHost& host,
                         const SharedRecordingState& shared, const TableRecorder& recorder,
                         bool force = false);
  // When the metrics file is next due; far in the future without --metrics.
  std::chrono::steady_clock::time_point NextMetricsDue() const {
    return metricsPath_ ? metricsSchedule_.NextDue() : std::chrono::steady_clock::time_point::max();
  }

 private:
  // Inside the synchronised call that appended the rows.
  void TableChanged(const TableChange& change) override;
  void History(const std::string& line);

  EventLog& log_;
  const RecordingClock& clock_;
  DurabilityRounds& rounds_;
  std::function<void(const std::string&)> say_;
  const std::filesystem::path startDir_;  // fixed for the run; read without the workers' lock
  std::optional<std::filesystem::path> stationDir_;
  std::unique_ptr<MonthlyTables> tables_;
  StatvfsFreeSpace space_;
  std::unique_ptr<DiskGuard> guard_;
  std::optional<std::filesystem::path> metricsPath_;
  EventHourCount events_;
  int64_t startTime_ = 0;
  MetricsSchedule metricsSchedule_;
  int settleProblems_ = 0;  // tables left whose journal could not be written into them
  bool toneDetector_ = false;
};

}  // namespace sky
