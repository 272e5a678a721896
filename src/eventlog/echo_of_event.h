// One event's measurements from the echoes file beside its table, for the window's view of the
// chosen event.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "eventlog/echo_log.h"

namespace sky {

// The last kept line of eventName in the echoes file beside tablePath (the file's last write is
// the newest); none when there is no file, no such line, or the file cannot be read. Main thread.
std::optional<EchoLine> EchoOfEvent(const std::filesystem::path& tablePath,
                                    std::string_view eventName);

// What the window shows of it: "underdense, ОСШ 18.2 дБ, Доплер +3.4 Гц", or briefly (beside
// the file's name, where the narrow window has room for little more) "underdense, 18.2 дБ,
// +3.4 Гц".
std::string EchoSummary(const EchoLine& echo, bool brief = false);

}  // namespace sky
