/*
 * Prints a message to standard error, adding prefix and newline itself.
 */
#include "cli/record_error.h"

#include <cstdio>

namespace sky {

void RecordError(const std::string& message) {
  std::fprintf(stderr, "skyecholog-cli record: %s\n", message.c_str());
}

}  // namespace sky
