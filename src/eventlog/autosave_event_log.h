// The current table of an EventLog as auto-save and the scheduled shutdown write it.
#pragma once

#include <string>

#include "eventlog/autosave.h"
#include "eventlog/event_log.h"

namespace sky {

class EventLogTableWriter final : public TableWriter {
 public:
  explicit EventLogTableWriter(EventLog& log) : log_(log) {}

  std::size_t EventCount() const override;
  bool TableSaved() const override;
  std::string TableName() const override;
  // WriteTable to TableDir/TableFileName; the unnamed table is StartDir/noname.evt.
  bool WriteCurrentTable() override;
  void MarkTableSaved() override;

  // Why the last write failed, for a log; the label shows only that it did.
  const std::string& LastError() const { return lastError_; }

 private:
  EventLog& log_;
  std::string lastError_;
};

}  // namespace sky
