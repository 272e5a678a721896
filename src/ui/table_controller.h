// The open table in the window: a new table, loading, save and save-as, the report, the question
// about an unsaved table at closing, and the window's side of auto-save and the scheduled
// shutdown: their options as the controls show them, what they act on, and their timer (the
// schedule and the tick are the observation run's). The steps are the core's; this keeps their
// state (the dialogs' folder) with the window's side of them. Every write of the table goes
// through the table commands (F2, closing) or the writer (auto-save, the save before a shutdown),
// both made here. Main thread only.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "eventlog/autosave.h"
#include "eventlog/autosave_event_log.h"
#include "eventlog/history_log.h"
#include "eventlog/shutdown.h"
#include "eventlog/table_commands.h"
#include "recording/observation_run.h"
#include "ui/table_command_ui.h"

class QWidget;

namespace sky {

class ChartController;
class Clock;
class Dialogs;
class EventLog;
class EventTablePanel;
class SystemPower;

class TableController final : public ObservationFrontEnd, private RecordingControl {
 public:
  struct Parts {
    QWidget& window;
    Dialogs& dialogs;
    EventTablePanel& table;
    EventLog& log;
    const Clock& clock;
    ChartController& chart;
    // Null: logind.
    SystemPower* power = nullptr;
    // Holds the main thread, still serving the workers' calls.
    std::function<void(int)> pause;
    // Serves the workers' calls until the function given says it is finished.
    ServingWait serveWorkers;
    std::function<bool()> recording;
    // Stops a recording at once (closing, before the audio folder changes).
    std::function<void()> stopRecording;
    // Presses the stop button, as the scheduled shutdown does.
    std::function<void()> pressStop;
    // The auto-save timer's tick (the window's handler, which runs the observation run's).
    std::function<void()> timerTick;
    // The options as the control panel shows them.
    std::function<bool()> autoSaveChecked;
    std::function<int()> autoSavePeriod;
    std::function<ShutdownSchedule()> shutdown;
  };
  explicit TableController(Parts parts);
  ~TableController() override;
  TableController(const TableController&) = delete;
  TableController& operator=(const TableController&) = delete;

  // "Начать новую таблицу", "Загрузить таблицу из файла", "Сохранить таблицу событий" and the
  // report; the chart is rebuilt where the table it shows changed.
  void NewTable();
  void Load();
  void Save();
  void Report();
  // The close sequence: the settings question, then the table's. False keeps the window open.
  bool Close(const SettingsAtClose& settings);

  // The observation run's questions: the options as the controls show them, and the writer,
  // history, labels, stop and power-off of the timer tick. The main thread is where the workers'
  // row appends run in the window, so the table needs no holding.
  AutoSaveChoice AutoSave() const override;
  ShutdownSchedule Shutdown() const override;
  TimerTickHooks TickHooks() override;
  void WithTableHeld(const std::function<void()>& step) override { step(); }
  // What a timeout of the auto-save timer does: the observation run's tick.
  void TimerTick() { p_.timerTick(); }

 private:
  // The scheduled shutdown stops recording as the stop button does.
  void StopRecording() override;
  SystemPower& Power();

  Parts p_;
  WindowTableUi ui_;
  TableCommands commands_;
  EventLogTableWriter writer_;
  FolderHistory history_;
  std::unique_ptr<SystemPower> ownPower_;
  // Runs from start-up to the end; its ticks do something only while recording.
  QTimer autoSaveTimer_;
};

}  // namespace sky
