// Qt's PulseAudio back end reports on standard error in raw lines of its own
// ("PulseAudioService: pa_context_connect() failed") that tell a user nothing in context. Taken
// here, a sound server that cannot be reached is remembered for the program's own message about
// the missing input, and any other such line is handed on in the program's words.
#pragma once

#include <functional>
#include <string_view>

namespace sky {

// Main thread, before Qt's audio is first used. say receives each other line of the back end's
// without its prefix; it is called on whichever thread the back end reports from.
void TakeSoundServerMessages(std::function<void(std::string_view)> say);

// Any thread: whether the back end said it could not connect to its sound server.
bool SoundServerUnreachable();

// What follows "there is no sound input" when no sound server was reached: why; else nothing.
std::string_view UnreachableServerNote();

}  // namespace sky
