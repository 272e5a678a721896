// The event table as CSV for spreadsheets and scripts: one row per event, UTF-8, CR LF.
#pragma once

#include <filesystem>
#include <string>

#include "eventlog/event_rows.h"

namespace sky {

// A header row "number,start_utc,duration_s,audio_file", then per event: the number cell and the
// duration cell without their blanks, the UTC start as ISO 8601 to the minute
// ("2004-03-05T07:09Z"), and the full path of the event's WAV file in audioFolder when that file
// exists and the name has the recorder's form (no other name becomes a path), else nothing. Fields
// are quoted when they hold a comma, a quote or a line break; one that starts with "=", "+", "-",
// "@", a tab or a carriage return and is no plain number gets a leading apostrophe, so that a
// spreadsheet takes it as text, never as a formula. Throws EventTimeError at the first
// row whose name cannot be read.
std::string EventsCsv(const EventRows& rows, const std::filesystem::path& audioFolder);

}  // namespace sky
