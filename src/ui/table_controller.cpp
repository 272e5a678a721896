#include "ui/table_controller.h"

#include "eventlog/autosave_timer.h"
#include "platform/system_power_logind.h"
#include "statistics/report_command.h"
#include "ui/chart_controller.h"

namespace sky {

TableController::TableController(Parts parts)
    : p_(std::move(parts)),
      ui_(WindowTableUi::Parts{p_.window, p_.dialogs, p_.table, p_.pause,
                               // Only closing gets here while recording; the files must not be
                               // written meanwhile.
                               p_.stopRecording}),
      commands_(p_.log, ui_),
      // Auto-save and the save before a shutdown write a copy while the recorder's calls are
      // served.
      writer_(p_.log, p_.serveWorkers),
      history_(p_.clock, [log = &p_.log] { return log->Identity().TableDir; }) {
  if (!p_.power) ownPower_ = std::make_unique<LogindSystemPower>();
  autoSaveTimer_.setInterval(kAutoSaveTimerMs);
  QObject::connect(&autoSaveTimer_, &QTimer::timeout, [this] { TimerTick(); });
  autoSaveTimer_.start();
}

TableController::~TableController() = default;

void TableController::NewTable() {
  if (commands_.NewTableCommand()) p_.chart.Rebuild();
}

void TableController::Load() {
  // The chart belongs to the table shown: after a damaged table too, and after a load while
  // recording.
  const LoadOutcome outcome = commands_.LoadCommand(p_.recording());
  if (outcome != LoadOutcome::kNotOpened || p_.log.Table().EventCount() == 0) p_.chart.Rebuild();
}

void TableController::Save() { commands_.SaveCommand(); }

void TableController::Report() { RunReportCommand(p_.log, ui_, p_.chart.Model()); }

bool TableController::Close(const SettingsAtClose& settings) {
  return commands_.FormClose(settings);
}

AutoSaveChoice TableController::AutoSave() const {
  return {p_.autoSaveChecked(), p_.autoSavePeriod()};
}

ShutdownSchedule TableController::Shutdown() const { return p_.shutdown(); }

TimerTickHooks TableController::TickHooks() { return {writer_, history_, ui_, *this, Power()}; }

void TableController::StopRecording() { p_.pressStop(); }

SystemPower& TableController::Power() { return p_.power ? *p_.power : *ownPower_; }

}  // namespace sky
