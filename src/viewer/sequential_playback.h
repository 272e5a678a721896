// Playback of recorded events: one event at a time on request, and the events in sequence from
// the current row to the last with a pause between them. The sequence is a state machine over a
// timer, a player and the window's table and labels, so that it runs (and is tested) without a
// sound card or a window. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace sky {

// PlayTimer: calls the playback's TimerTick on the main thread when an interval has run out while
// it is enabled.
class PlayTimer {
 public:
  virtual ~PlayTimer() = default;
  // Takes effect at the next Enable.
  virtual void SetInterval(int milliseconds) = 0;
  // Starts a fresh interval.
  virtual void Enable() = 0;
  virtual void Disable() = 0;
};

// Plays event files on the sound output.
class EventPlayer {
 public:
  virtual ~EventPlayer() = default;
  // Plays file in the background and returns at once, cutting off any sound still playing.
  virtual void PlayOnce(const std::filesystem::path& file) = 0;
  // Plays file to its end, then calls finished on the main thread, later than this call (also
  // when the file cannot be played). Cuts off any sound still playing.
  virtual void PlayToEnd(const std::filesystem::path& file, std::function<void()> finished) = 0;
  // Ends the sound now; a finished call still due is not made.
  virtual void StopSound() = 0;
};

// What the sequence needs of the window: the table, the mode and its label, the buttons.
class PlaybackHost {
 public:
  virtual ~PlaybackHost() = default;
  virtual int EventCount() const = 0;
  virtual int CurrentRow() const = 0;
  // As a click on that row: its file is shown in the signal view.
  virtual void SelectRow(int row) = 0;
  // The audio file of a row; nothing when its name is no event name.
  virtual std::optional<std::filesystem::path> AudioPathOfRow(int row) const = 0;
  // The table ignores clicks, double clicks and keys while disabled.
  virtual void SetTableInputEnabled(bool enabled) = 0;
  virtual void ShowMode(std::string_view text) = 0;
  // The program's mode: playing (true) or stopped.
  virtual void SetPlaying(bool playing) = 0;
  virtual bool Recording() const = 0;
  virtual void StopRecording() = 0;
  virtual void EnableTableCommands() = 0;
  virtual void DisableTableCommands() = 0;
  // The play button comes up without its click handler running.
  virtual void ReleasePlayButton() = 0;
};

class SequentialPlayback {
 public:
  static constexpr int kFirstDelayMs = 300;
  static constexpr int kPauseMs = 2000;

  SequentialPlayback(PlaybackHost& host, PlayTimer& timer, EventPlayer& player);

  // The play button's new state: down starts the sequence, up ends it.
  void PlayButtonClicked(bool down);
  // startplay: from the current row; an empty table ends at once in the stopped state.
  void Start();
  // stopplay: the table usable again, the mode stopped; a sound of the sequence still playing
  // is cut off.
  void Stop();
  // The timer's tick: plays the current row's file (a missing one is skipped), then moves on
  // after the sound has ended.
  void TimerTick();
  // Single-event play of the current row, at any time except during the sequence.
  void PlaySingle();

  bool Playing() const { return playing_; }
  // A sound of the sequence is playing (the timer is off meanwhile).
  bool SoundPlaying() const { return soundPlaying_; }

 private:
  void SoundFinished(uint64_t run);
  void AfterSound();
  std::optional<std::filesystem::path> ExistingFileOfCurrentRow() const;

  PlaybackHost& host_;
  PlayTimer& timer_;
  EventPlayer& player_;
  bool playing_ = false;
  bool soundPlaying_ = false;
  uint64_t run_ = 0;  // which sequence a finished sound belongs to
};

}  // namespace sky
