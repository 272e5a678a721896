// The data rows of a table file for the headless commands, which need the rows only and must
// not change the current table or create folders the way opening a table in the window does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "eventlog/event_rows.h"
#include "eventlog/table_reader.h"

namespace sky {

// False with the load messages of the window ("Невозможно открыть файл", ...) and, for a file
// that cannot be read, the system's reason.
bool ReadTableRows(const std::filesystem::path& path, EventRows& rows,
                   std::string* error = nullptr);

// The same with each row handed to sink as it is read, so that a command that needs each row
// once holds none of them. The sink may have taken rows before a damaged end is found.
bool ReadTableRows(const std::filesystem::path& path, TableRowSink& sink,
                   std::string* error = nullptr);

}  // namespace sky
