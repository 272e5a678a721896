// The recording that TForm1 holds whole for the program's run, with the window's side of it.
// Only the form's own files include this.
#pragma once

#include <memory>

#include "eventlog/echo_log.h"
#include "recording/published_options.h"
#include "ui/form.h"

namespace sky {

class RecordingClaim;
class RecordingClock;
class RecordingLink;
class TableRecorder;
class WaveInput;

struct TForm1::Recording {
  ~Recording();
  PublishedOptions options;  // what the option controls show, for the recorder
  std::unique_ptr<RecordingClock> clock;
  std::unique_ptr<RecordingLink> link;
  std::unique_ptr<WaveInput> input;
  std::unique_ptr<TableRecorder> recorder;
  std::unique_ptr<RecordingClaim> claim;  // held while recording
  EchoLog echoes;                         // the tone detector's lines, until the table is written
};

}  // namespace sky
