// Playback of the table's events in the window: one event on a double click, or the table played
// through from the current row with the play button, and what is playing. The sequence itself is
// the core's; this keeps it with its sound output and timer, and gives it the window's table,
// labels and buttons. Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "viewer/sequential_playback.h"

namespace sky {

class EventLog;
class EventTablePanel;
class QtEventPlayer;
class QtPlayTimer;

class PlaybackController final : private PlaybackHost {
 public:
  struct Parts {
    EventLog& log;
    EventTablePanel& table;
    // Null: the default sound output.
    EventPlayer* player = nullptr;
    // Null: a timer of the main thread that calls timerTick.
    PlayTimer* timer = nullptr;
    std::function<void()> timerTick;
    std::function<void(const QString&)> showMode;
    // The program's activity: playing (true) or nothing.
    std::function<void(bool)> setPlaying;
    std::function<bool()> recording;
    std::function<void()> stopRecording;
    // The play button comes up without its click handler running.
    std::function<void()> releasePlayButton;
  };
  explicit PlaybackController(Parts parts);
  ~PlaybackController() override;
  PlaybackController(const PlaybackController&) = delete;
  PlaybackController& operator=(const PlaybackController&) = delete;

  // The play button's new state: down plays the table through, up ends that.
  void PlayButtonClicked(bool down);
  // startplay and stopplay.
  void Start();
  void Stop();
  // The timer's tick during the sequence.
  void TimerTick();
  // The current row's event, once (a double click on the table).
  void PlaySingle();
  // The table is being played through.
  bool Playing() const { return playback_.Playing(); }

 private:
  int EventCount() const override;
  int CurrentRow() const override;
  void SelectRow(int row) override;
  std::optional<std::filesystem::path> AudioPathOfRow(int row) const override;
  void SetTableInputEnabled(bool enabled) override;
  void ShowMode(std::string_view text) override;
  void SetPlaying(bool playing) override;
  bool Recording() const override;
  void StopRecording() override;
  void EnableTableCommands() override;
  void DisableTableCommands() override;
  void ReleasePlayButton() override;

  Parts p_;
  std::unique_ptr<QtEventPlayer> ownPlayer_;
  std::unique_ptr<QtPlayTimer> ownTimer_;
  // Uses the player and the timer, so it goes before them.
  SequentialPlayback playback_;
};

}  // namespace sky
