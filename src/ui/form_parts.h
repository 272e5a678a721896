// The two parts TForm1 holds whole for the program's run: the recording and the station (the
// table commands, playback, auto-save and the scheduled shutdown), each with the window's side
// of it. Only the form's own files include this.
#pragma once

#include <memory>

#include "eventlog/autosave.h"
#include "recording/published_options.h"
#include "ui/form.h"

class QTimer;

namespace sky {

class EventLogTableWriter;
class FolderHistory;
class LogindSystemPower;
class QtEventPlayer;
class QtPlayTimer;
class RecordingClaim;
class RecordingClock;
class RecordingLink;
class SequentialPlayback;
class StopButtonControl;
class TableCommands;
class TableRecorder;
class WaveInput;
class WindowPlaybackHost;
class WindowTableUi;

struct TForm1::Recording {
  ~Recording();
  PublishedOptions options;  // what the option controls show, for the recorder
  std::unique_ptr<RecordingClock> clock;
  std::unique_ptr<RecordingLink> link;
  std::unique_ptr<WaveInput> input;
  std::unique_ptr<TableRecorder> recorder;
  std::unique_ptr<RecordingClaim> claim;  // held while recording
};

struct TForm1::Station {
  ~Station();
  std::unique_ptr<WindowTableUi> ui;
  std::unique_ptr<TableCommands> commands;
  std::unique_ptr<WindowPlaybackHost> playbackHost;
  std::unique_ptr<QtEventPlayer> ownPlayer;
  std::unique_ptr<QtPlayTimer> ownTimer;
  std::unique_ptr<SequentialPlayback> playback;
  QTimer* autoSaveTimer = nullptr;
  AutoSaveSchedule autoSave;
  std::unique_ptr<EventLogTableWriter> writer;
  std::unique_ptr<FolderHistory> history;
  std::unique_ptr<StopButtonControl> stopControl;
  std::unique_ptr<LogindSystemPower> ownPower;
};

}  // namespace sky
