// Writes the benchmark's hour of audio: make-hour-recording OUT.wav [SECONDS]
#include <cstdio>
#include <cstdlib>

#include "hour_recording.h"

// Takes an output path and an optional length in seconds, writes the recording through
// WriteHourRecording, and exits with 2 for bad arguments or 1 when writing fails.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: make-hour-recording OUT.wav [SECONDS]\n", stderr);
    return 2;
  }
  const int seconds = argc == 3 ? std::atoi(argv[2]) : sky::bench::kHourSeconds;
  // atoi gives 0 for text that does not start with a number, so such input is refused here too.
  if (seconds < 1) {
    std::fputs("make-hour-recording: SECONDS must be at least 1\n", stderr);
    return 2;
  }
  if (!sky::bench::WriteHourRecording(argv[1], seconds)) {
    std::fprintf(stderr, "make-hour-recording: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
