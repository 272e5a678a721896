/*
 * Listens to the table for as long as the object lives and turns each inserted range into
 * tab-separated lines, flushed once per change so that a reader on a pipe need not wait for a full
 * buffer.
 */
#include "cli/record_row_printer.h"

#include <cstdio>
#include <string>

namespace sky {

RowPrinter::RowPrinter(EventTable& table, bool clearStatusLine)
    : table_(table), clearStatusLine_(clearStatusLine) {
  table_.AddListener(this);
}

RowPrinter::~RowPrinter() { table_.RemoveListener(this); }

void RowPrinter::TableChanged(const TableChange& change) {
  if (change.kind != TableChangeKind::kRowsInserted) return;
  for (int number = change.first; number < change.first + change.count; ++number) {
    const EventRowView row = table_.Row(number);
    // Sent through stdout like the row itself, so that the wipe cannot overtake the row or come
    // after it.
    if (clearStatusLine_) std::fputs("\r\033[K", stdout);
    std::string line;
    for (const EventColumn column : {kNumberColumn, kNameColumn, kDurationColumn, kMarkColumn}) {
      if (column != kNumberColumn) line += '\t';
      line += row[column];
    }
    line += '\n';
    std::fputs(line.c_str(), stdout);
  }
  std::fflush(stdout);
}

}  // namespace sky
