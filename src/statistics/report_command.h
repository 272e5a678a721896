// The "Отчет" command: the observation report of the current table written beside its file, the
// chart rebuilt, and the user told where the report went. Main thread only.
#pragma once

#include "eventlog/event_log.h"
#include "eventlog/table_commands.h"
#include "statistics/hourly_chart.h"
#include "statistics/observation_report.h"

namespace sky {

// Does nothing for an empty table. The result says what was written; chart is rebuilt after a
// written report.
ReportResult RunReportCommand(EventLog& log, TableCommandUi& ui, HourlyChart& chart);

}  // namespace sky
