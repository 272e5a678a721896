// The desktop's recording-level control: PulseAudio's volume control on its input devices.
#pragma once

namespace sky {

// Starts the mixer on its own, not waited for. False when no mixer is installed.
bool OpenRecordingMixer();

}  // namespace sky
