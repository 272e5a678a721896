// The data rows of a table file for the headless commands, which need the rows only and must
// not change the current table or create folders the way opening a table in the window does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "eventlog/event_rows.h"

namespace sky {

// False with the load messages of the window ("Невозможно открыть файл", ...) and, for a file
// that cannot be read, the system's reason.
bool ReadTableRows(const std::filesystem::path& path, EventRows& rows,
                   std::string& message);

}  // namespace sky
