// `record`'s side of the observation run: the auto-save and shutdown options from the settings,
// the workers' lock held for each timer tick (the capture worker appends rows under it), and
// what auto-save and the shutdown act on here: the table writer that lets the lock go while it
// writes, the history log, standard error for the labels and logind for the power-off.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "cli/record_table_writer.h"
#include "eventlog/history_log.h"
#include "platform/system_power_logind.h"
#include "recording/observation_run.h"
#include "shell/settings.h"

namespace sky {

class HeadlessObservation final : public ObservationFrontEnd {
 public:
  struct Parts {
    const Settings& settings;
    EventLog& log;
    LockedSyncCall& sync;
    const Clock& clock;
    // The current table's journal (null when there is none), under the workers' lock.
    std::function<RowJournal*()> journal;
    // Set when the scheduled shutdown stopped the recording, so that the main loop ends.
    std::atomic<bool>& stopRequested;
    // Where the syncs of the event files and journals wait; a round goes before each table write.
    DurabilityRounds* rounds = nullptr;
  };
  explicit HeadlessObservation(Parts parts);
  ~HeadlessObservation() override;
  HeadlessObservation(const HeadlessObservation&) = delete;
  HeadlessObservation& operator=(const HeadlessObservation&) = delete;

  // Main thread, before the first tick: the run whose recording the shutdown stops.
  void StopsRecordingOf(ObservationRun& run) { run_ = &run; }

  // Main thread, all of them.
  AutoSaveChoice AutoSave() const override;
  ShutdownSchedule Shutdown() const override;
  TimerTickHooks TickHooks() override;
  void WithTableHeld(const std::function<void()>& step) override;

 private:
  class Status;
  class Control;

  Parts parts_;
  ObservationRun* run_ = nullptr;
  std::unique_lock<std::mutex>* held_ = nullptr;  // the workers' lock while a tick holds it
  RecordTableWriter writer_;
  FolderHistory history_;
  LogindSystemPower power_;
  std::unique_ptr<Status> status_;
  std::unique_ptr<Control> control_;
};

}  // namespace sky
