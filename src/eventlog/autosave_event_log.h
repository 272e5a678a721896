// The current table of an EventLog as auto-save and the scheduled shutdown write it.
#pragma once

#include <string>

#include "eventlog/autosave.h"
#include "eventlog/event_log.h"
#include "eventlog/served_table_write.h"

namespace sky {

class EventLogTableWriter final : public TableWriter {
 public:
  // wait, when given, serves the recorder's calls while a copy of the table is written on a
  // thread of its own (WriteTableServing); without it the table is written on the calling thread.
  explicit EventLogTableWriter(EventLog& log, ServingWait wait = {})
      : log_(log), wait_(std::move(wait)) {}

  std::size_t EventCount() const override;
  bool TableSaved() const override;
  std::string TableName() const override;
  // WriteTable to TableDir/TableFileName; the unnamed table is StartDir/noname.evt.
  bool WriteCurrentTable() override;
  // Unless the recorder appended a row while the last write went on.
  void MarkTableSaved() override;

  // Why the last write failed, for a log; the label shows only that it did.
  const std::string& LastError() const { return lastError_; }

 private:
  EventLog& log_;
  ServingWait wait_;
  std::string lastError_;
  bool changedMeanwhile_ = false;
};

}  // namespace sky
