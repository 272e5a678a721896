/*
 * Steps through the table's events on a timer, playing the current row's file and moving on once
 * its sound has ended. TimerTick switches the timer off and hands the file to the player;
 * SoundFinished then leads to AfterSound, which selects the next row and restarts the timer, or
 * ends the run. run_ ties a finished sound to the sequence that started it.
 */
#include "viewer/sequential_playback.h"

#include <system_error>

#include "common/mode_captions.h"

namespace sky {

SequentialPlayback::SequentialPlayback(PlaybackHost& host, PlayTimer& timer, EventPlayer& player)
    : host_(host), timer_(timer), player_(player) {}

void SequentialPlayback::PlayButtonClicked(bool down) {
  if (down) {
    host_.DisableTableCommands();
    Start();
  } else {
    Stop();
    host_.EnableTableCommands();
  }
}

void SequentialPlayback::Start() {
  if (host_.Recording()) host_.StopRecording();
  host_.SetTableInputEnabled(false);
  if (host_.EventCount() > 0) {
    ++run_;
    playing_ = true;
    host_.SetPlaying(true);
    host_.ShowMode(kModePlayback);
    timer_.SetInterval(kFirstDelayMs);
    timer_.Enable();
    return;
  }
  // With no events, this undoes what PlayButtonClicked and the lines above have already disabled.
  host_.ReleasePlayButton();
  playing_ = false;
  host_.SetPlaying(false);
  host_.ShowMode(kModeStop);
  host_.SetTableInputEnabled(true);
  host_.EnableTableCommands();
}

void SequentialPlayback::Stop() {
  host_.SetTableInputEnabled(true);
  playing_ = false;
  // Makes a finished call still due stale: start gives run 1, stop 2, restart 3, so a callback
  // carrying 1 cannot clear the new run's soundPlaying_.
  ++run_;
  host_.SetPlaying(false);
  timer_.Disable();
  if (soundPlaying_) {
    soundPlaying_ = false;
    player_.StopSound();
  }
  host_.ShowMode(kModeStop);
}

std::optional<std::filesystem::path> SequentialPlayback::ExistingFileOfCurrentRow() const {
  if (host_.EventCount() < 1) return std::nullopt;
  std::optional<std::filesystem::path> file = host_.AudioPathOfRow(host_.CurrentRow());
  std::error_code ec;
  if (!file || !std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
  return file;
}

void SequentialPlayback::TimerTick() {
  // A tick that was already on its way when the sequence ended, or an emptied table.
  if (!playing_ || soundPlaying_ || host_.EventCount() < 1) return;
  timer_.Disable();
  timer_.SetInterval(kPauseMs);
  const std::optional<std::filesystem::path> file = ExistingFileOfCurrentRow();
  // A missing file goes straight to the pause, so the sequence skips the row instead of ending.
  if (!file) return AfterSound();
  soundPlaying_ = true;
  const uint64_t run = run_;
  player_.PlayToEnd(*file, [this, run] { SoundFinished(run); });
}

void SequentialPlayback::SoundFinished(uint64_t run) {
  if (run != run_) return;
  soundPlaying_ = false;
  if (playing_) AfterSound();
}

void SequentialPlayback::AfterSound() {
  timer_.Enable();
  const int row = host_.CurrentRow();
  // Rows count from 1: with 3 events, row 2 selects row 3, and row 3 ends the sequence.
  if (row < host_.EventCount()) {
    // Shown now, a pause before it plays.
    host_.SelectRow(row + 1);
    return;
  }
  timer_.Disable();
  timer_.SetInterval(kFirstDelayMs);
  host_.ReleasePlayButton();
  // Releasing the button runs no click handler, so the stop is made here.
  PlayButtonClicked(false);
}

void SequentialPlayback::PlaySingle() {
  if (playing_) return;
  if (const auto file = ExistingFileOfCurrentRow()) player_.PlayOnce(*file);
}

}  // namespace sky
