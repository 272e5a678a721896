// Events per UTC hour of a table snapshot, read from the event names (rows whose names do not
// give a calendar time are left out), for the counts of the status and the hourly chart.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "web/table_snapshot.h"

namespace sky {

// Unix seconds of the UTC minute an event started in; empty for a name that does not give one.
std::optional<int64_t> EventStartUnix(std::string_view name);

class EventHours {
 public:
  explicit EventHours(const TableSnapshot& snapshot);

  // hour: Unix seconds / 3600.
  uint64_t InHour(int64_t hour) const;
  // Events in the hours [first, last].
  uint64_t InHours(int64_t first, int64_t last) const;

 private:
  std::map<int64_t, uint64_t> counts_;
};

}  // namespace sky
