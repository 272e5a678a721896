// Writing the table while the recorder goes on: the rows are copied on the host's thread (the
// one that appends them), the copy is written on a thread of its own, and the host's thread
// meanwhile keeps serving what the recorder's workers ask of it. However slow the disk, the
// capture worker then never waits on a table write, and no audio is lost to one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "eventlog/event_table.h"

namespace sky {

// A wait of the host's thread that serves the workers' calls until finished() is true: the
// window serves its queued calls, the headless recorder lets go of the workers' lock.
using ServingWait = std::function<void(const std::function<bool()>& finished)>;

struct ServedWrite {
  bool written = false;
  // The table changed while the copy was written (the recorder appended a row): the file holds
  // the table as it was at the start, so the table is not saved now.
  bool changedMeanwhile = false;
};

// Host thread. Writes the table as it stands now to path (as WriteTable does); error gets the
// reason of a failure.
ServedWrite WriteTableServing(EventTable& table, const std::filesystem::path& path,
                              const ServingWait& wait, std::string* error = nullptr);

}  // namespace sky
