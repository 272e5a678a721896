// The table file reader: any bytes either load or are refused, and a loaded table written back
// reads as the same rows.
#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "eventlog/table_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace sky;
  EventRows rows;
  if (ParseTableImage(fuzz::Text(bytes, size), rows) != TableImageStatus::kOk) return 0;
  fuzz::Require(!rows.empty(), "a loaded table has rows");

  EventTable table;
  table.SetLoadedRows(rows.Clone());
  std::string image;
  // Every cell came from a length byte, so it fits again.
  fuzz::Require(BuildTableImage(table, image), "a loaded table can be written");
  EventRows again;
  fuzz::Require(ParseTableImage(image, again) == TableImageStatus::kOk, "a written table loads");
  fuzz::Require(again.size() == rows.size(), "the same number of rows comes back");
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int column = 0; column < 3; ++column) {
      fuzz::Require(again[i][column] == rows[i][column], "every stored cell comes back");
    }
  }

  // The audio marks of a table come from names that are never trusted as paths.
  fuzz::MemoryFile file(bytes, size);
  if (!file.Ok()) return 0;
  EventLog log("/nonexistent-skyecholog-fuzz");
  const LoadResult loaded = log.LoadTable(file.Path());
  fuzz::Require(loaded.ok(), "the file loads as its image parsed");
  fuzz::Require(log.Table().EventCount() == static_cast<int>(rows.size()), "count matches rows");
  for (int row = 1; row <= log.Table().EventCount(); ++row) log.AudioPathOfRow(row);
  return 0;
}
