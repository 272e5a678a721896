// The headless front end's subcommands. Each command's file registers itself with a static
// CommandRegistrar, so commands stay independent of each other and of main().
#pragma once

#include <string_view>
#include <vector>

namespace sky {

struct Command {
  std::string_view name;
  std::string_view usage;             // one line: arguments and what the command does
  int (*run)(int argc, char** argv);  // argv[0] is the command name
};

const std::vector<Command>& Commands();

struct CommandRegistrar {
  explicit CommandRegistrar(Command command);
};

}  // namespace sky
