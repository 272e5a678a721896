// Auto-save of the event table while recording: when the next one is due, and its steps, run
// against the small interfaces that both front ends implement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "eventlog/history_log.h"

namespace sky {

// The UTC minute (0..59) of the next auto-save: period minutes after currentMinute.
int AutoSaveMinute(int currentMinute, int period);

struct AutoSaveSchedule {
  bool enabled = false;  // the option "Автосохранение через"
  int period = 30;       // minutes, 5..60
  int minute = -1;       // the minute the next auto-save is due; -1 until first computed
};

// When the option is checked (by the user or the settings) and at every start of recording:
// the next auto-save comes one period from now. Nothing happens while the option is off.
void ScheduleAutoSave(AutoSaveSchedule& schedule, const UtcTime& now);

// The current table as auto-save and the scheduled shutdown see it.
class TableWriter {
 public:
  virtual ~TableWriter() = default;
  virtual std::size_t EventCount() const = 0;
  virtual bool TableSaved() const = 0;
  // The table's name as shown in the message label ("noname" for the unnamed table), UTF-8.
  virtual std::string TableName() const = 0;
  // Writes the table to its own file without any dialog (the unnamed table as "noname.evt" in
  // the start folder). True when the file was written. Main thread.
  virtual bool WriteCurrentTable() = 0;
  // The table now has no unsaved changes. Main thread.
  virtual void MarkTableSaved() = 0;
};

// The window's status labels, or what stands in for them in the headless front end.
class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  // The message label under the table, redrawn at once. Main thread.
  virtual void ShowMessage(std::string_view text) = 0;
  // The mode label, redrawn at once. Main thread.
  virtual void ShowMode(std::string_view text) = 0;
  // Holds the main thread for the given time; the steps around it keep their order. Main thread.
  virtual void Pause(int milliseconds) = 0;
  // A failure the user must see (a refused shutdown). Main thread.
  virtual void ReportError(std::string_view text) = 0;
};

// The auto-save itself, for a tick at now: the history line first, the next minute, the table
// written, the label telling how it went. True when the table was written. Main thread.
bool RunAutoSave(AutoSaveSchedule& schedule, const UtcTime& now, TableWriter& table,
                 HistorySink& history, StatusDisplay& display);

}  // namespace sky
