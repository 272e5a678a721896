// skyecholog-cli: the headless front end. Dispatches to the registered subcommands.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/command_registry.h"
#include "platform/sound_server_messages.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: skyecholog-cli COMMAND [OPTIONS]\n\ncommands:\n");
  for (const auto& c : sky::Commands()) {
    std::fprintf(out, "  %-8.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.usage.size()), c.usage.data());
  }
  std::fprintf(out, "\n'skyecholog-cli COMMAND --help' describes one command.\n");
}

// A standard stream that was closed when the program started would be taken by the next file
// it opens: audio read from it as standard input, or output lines written into it. /dev/null
// takes the place instead.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  // The sound back end's own lines: a server out of reach is said with the missing input.
  sky::TakeSoundServerMessages([](std::string_view line) {
    std::fprintf(stderr, "skyecholog-cli: sound server: %.*s\n", static_cast<int>(line.size()),
                 line.data());
  });
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string_view name = argv[1];
  for (const auto& c : sky::Commands()) {
    if (c.name == name) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "skyecholog-cli: unknown command '%s'\n\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
