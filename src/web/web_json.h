// The JSON answers of the web API, built from a table snapshot and the live status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/event_hours.h"
#include "web/station_status.h"
#include "web/table_snapshot.h"

namespace sky {

// A JSON string literal of UTF-8 text, quotes included.
std::string JsonText(std::string_view text);

// {"n", "name", "start" (or null), "duration" (seconds, or null), "file" (the file was written),
// and with a measurement of the tone detector "class", "snr_db" and "doppler_hz"}.
std::string RowJson(const WebRow& row, size_t index);
// The rows from index first on, as an array.
std::string RowsJson(const TableSnapshot& snapshot, size_t first);

// /api/status; freeBytes empty when the audio folder's file system cannot say.
std::string StatusJson(const StationStatus& status, const TableSnapshot& snapshot,
                       const EventHours& hours, std::optional<uint64_t> freeBytes);

// /api/hours: every UTC hour from the start of the day days - 1 days before now's day to now's
// hour, with its count.
std::string HoursJson(const EventHours& hours, int64_t nowUnix, int days);

}  // namespace sky
