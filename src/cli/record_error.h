// `record`'s messages on standard error, each on its own line after the command's name.
#pragma once

#include <string>

namespace sky {

// Main thread.
void RecordError(const std::string& message);

}  // namespace sky
