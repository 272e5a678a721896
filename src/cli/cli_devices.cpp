// skyecholog-cli devices: lists the sound inputs that recording can use.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_registry.h"
#include "platform/audio_input_devices.h"
#include "platform/sound_server_messages.h"

namespace sky {
namespace {

// Help and stray arguments are answered before Qt starts; then the inputs are asked for and
// printed, one a line. The list goes to stdout and errors to stderr, with exit status 0 for a list
// or help, 1 for no input and 2 for wrong usage.
int RunDevices(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: skyecholog-cli devices\n\n"
        "Lists the sound inputs, one a line: a '*' for the default input, the id, a tab and the\n"
        "description. Either the id or the description can be given to 'record --input "
        "device:NAME'.\n");
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "skyecholog-cli devices: unexpected argument '%s'\n", argv[1]);
    return 2;
  }
  // QCoreApplication keeps a reference to the count, so it must be a variable that outlives app; 1
  // leaves Qt only the command's name.
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  const auto inputs = ListAudioInputs();
  if (inputs.empty()) {
    std::fprintf(stderr, "skyecholog-cli devices: no sound input found%s\n",
                 std::string(UnreachableServerNote()).c_str());
    return 1;
  }
  for (const auto& input : inputs) {
    std::printf("%s %s\t%s\n", input.isDefault ? "*" : " ", input.id.c_str(),
                input.description.c_str());
  }
  return 0;
}

const CommandRegistrar registrar({"devices", "list the sound inputs", RunDevices});

}  // namespace
}  // namespace sky
