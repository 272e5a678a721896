#include "statistics/report_command.h"

namespace sky {

ReportResult RunReportCommand(EventLog& log, TableCommandUi& ui, HourlyChart& chart) {
  EventTable& table = log.Table();
  const ReportResult result =
      WriteObservationReport(table.Rows(), log.Identity().TableDir, log.Identity().TableFileName);
  switch (result.status) {
    case ReportStatus::kWritten:
      chart.Rebuild();
      ui.Ask(UserMessage{result.message, result.caption, MessageIcon::kInformation},
             AnswerButtons::kOk);
      break;
    case ReportStatus::kCannotOpen:
      ui.Ask(UserMessage{result.message, result.caption, MessageIcon::kError}, AnswerButtons::kOk);
      break;
    case ReportStatus::kBadRow:
      // The lines before the row stay in the file; the command ends with the reading error.
      ui.ReportError(result.message);
      break;
    case ReportStatus::kNothingToDo:
      break;
  }
  return result;
}

}  // namespace sky
