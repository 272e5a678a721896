// `record`'s output: each recorded row on standard output as it is appended, numbered as in the
// table.
#pragma once

#include "eventlog/event_table.h"

namespace sky {

class RowPrinter final : public EventTableListener {
 public:
  // clearStatusLine: a status line shares the terminal and is wiped before a row.
  RowPrinter(EventTable& table, bool clearStatusLine);
  ~RowPrinter() override;
  RowPrinter(const RowPrinter&) = delete;
  RowPrinter& operator=(const RowPrinter&) = delete;

  // Capture worker, under the workers' lock: while recording, the recorder's rows are the only
  // ones that come.
  void TableChanged(const TableChange& change) override;

 private:
  EventTable& table_;
  const bool clearStatusLine_;
};

}  // namespace sky
