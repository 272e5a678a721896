// The only files the web server hands out: the audio files of events that the current table
// names and whose files were written, found by the event name alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "web/table_snapshot.h"

namespace sky {

// Whether a row's audio-file mark says that its file was written: "+" as the recorder sets it,
// " +" as a table's load sets it for the files its audio folder holds.
bool MarksWrittenFile(std::string_view mark);

// The WAV file of the event named name: the name has the event-name form, the snapshot has a
// row of that name whose file was written, and the audio folder holds a regular file of that
// name (a symbolic link, a folder or a device is no event file). Empty otherwise.
std::optional<std::filesystem::path> ServableEventFile(const TableSnapshot& snapshot,
                                                       std::string_view name);

}  // namespace sky
