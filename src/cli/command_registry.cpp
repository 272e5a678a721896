/*
 * Collects the commands that static registrars add before main runs into one list sorted by name.
 */
#include "cli/command_registry.h"

#include <algorithm>

namespace sky {

namespace {
std::vector<Command>& Registry() {
  // Built on first use, since a registrar in another file may run before this file's own statics.
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

const std::vector<Command>& Commands() { return Registry(); }

CommandRegistrar::CommandRegistrar(Command command) {
  auto& commands = Registry();
  commands.push_back(command);
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
}

}  // namespace sky
