// What a table file that cannot be loaded says: the window's message box and the one line of
// the headless commands, with their texts written once.
#pragma once

#include <string>
#include <string_view>

#include "eventlog/user_message.h"

namespace sky {

enum class LoadStatus { kLoaded, kCannotOpen, kTooShort, kNoRecords, kDamaged };

// The window's message box for status; empty texts for kLoaded.
UserMessage TableLoadMessage(LoadStatus status);

// The same as one line for the headless report and export ("<caption>: <text>"; a file that
// cannot be read is named without the window's form and with the system's reason).
std::string TableLoadLine(LoadStatus status, std::string_view systemReason);

}  // namespace sky
