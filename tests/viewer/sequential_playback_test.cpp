/*
 * Runs SequentialPlayback without real time or sound: a fake timer, player and host share one
 * World, whose clock moves only when RunUntil fires the next due tick or sound end. What the
 * playback does is written to World's event list with its time, and the tests compare the whole
 * list, so an extra or missing step fails as well as a late one. State without a time of its own,
 * such as the mode text or the enabled flags, is kept in the host and timer and checked directly.
 */
#include "viewer/sequential_playback.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Timeline = std::vector<std::string>;

// Virtual time: the timer and the player say when they are due, the test moves time on to the
// earliest and fires it, noting what happens at which millisecond.
struct World {
  long now = 0;
  Timeline events;
  void Note(const std::string& what) { events.push_back(std::to_string(now) + " " + what); }
};

// A tick neither disables the timer nor moves dueAt, so TimerTick has to disable or re-enable it;
// otherwise RunUntil would fire again at the same millisecond.
class FakeTimer final : public PlayTimer {
 public:
  explicit FakeTimer(World& world) : world_(world) {}
  void SetInterval(int ms) override { interval = ms; }
  // The due time is fixed here from the interval then set; a later SetInterval alone does not move
  // it.
  void Enable() override {
    enabled = true;
    dueAt = world_.now + interval;
  }
  void Disable() override { enabled = false; }
  int interval = 0;
  bool enabled = false;
  long dueAt = 0;

 private:
  World& world_;
};

// Holds at most one sound. Its end is not signalled from here: RunUntil calls the stored callback
// when endsAt is reached.
class FakePlayer final : public EventPlayer {
 public:
  explicit FakePlayer(World& world) : world_(world) {}
  void PlayOnce(const fs::path& file) override { world_.Note("single " + file.stem().string()); }
  void PlayToEnd(const fs::path& file, std::function<void()> done) override {
    world_.Note("play " + file.stem().string());
    finished = std::move(done);
    // at() throws for a name without a length, so trying to play a row whose file is missing fails
    // the test.
    endsAt = world_.now + lengthMs.at(file.stem().string());
  }
  void StopSound() override {
    world_.Note("cut");
    // The callback is dropped without being called, so a cut sound reports no end. Tests of a late
    // end copy it beforehand.
    finished = nullptr;
  }
  std::map<std::string, long> lengthMs;
  std::function<void()> finished;
  long endsAt = 0;

 private:
  World& world_;
};

class FakeHost final : public PlaybackHost {
 public:
  explicit FakeHost(World& world) : world_(world) {}
  int EventCount() const override { return static_cast<int>(rows.size()); }
  int CurrentRow() const override { return current; }
  void SelectRow(int row) override {
    current = row;
    world_.Note("show " + std::to_string(row));
  }
  // Rows count from 1, and at() throws for a row outside the table. The path is returned even when
  // the file does not exist; noticing that is left to the playback.
  std::optional<fs::path> AudioPathOfRow(int row) const override { return rows.at(row - 1); }
  void SetTableInputEnabled(bool enabled) override { tableInput = enabled; }
  void ShowMode(std::string_view text) override { mode = text; }
  void SetPlaying(bool on) override { playing = on; }
  bool Recording() const override { return recording; }
  void StopRecording() override {
    recording = false;
    world_.Note("stop recording");
  }
  void EnableTableCommands() override { commands = true; }
  void DisableTableCommands() override { commands = false; }
  void ReleasePlayButton() override { playButtonDown = false; }

  std::vector<fs::path> rows;
  int current = 1;
  bool tableInput = true, playing = false, recording = false, commands = true;
  bool playButtonDown = false;
  std::string mode = " Режим: Стоп";

 private:
  World& world_;
};

class PlaybackTest : public ::testing::Test {
 protected:
  // A row whose file exists and lasts ms milliseconds, or whose file is missing (ms < 0).
  void AddRow(const std::string& name, long ms) {
    const fs::path file = temp_ / (name + ".wav");
    if (ms >= 0) {
      std::ofstream(file) << "RIFF";
      player_.lengthMs[name] = ms;
    }
    host_.rows.push_back(file);
  }
  // The button goes down before the click is handled, because handling it may release the button
  // at once, as with an empty table; the other order would leave it down.
  void PressPlay() {
    host_.playButtonDown = true;
    playback_.PlayButtonClicked(true);
  }
  // Runs the timer and the sounds until neither is due or time reaches `until`.
  void RunUntil(long until) {
    for (;;) {
      const bool tick = timer_.enabled;
      const bool sound = static_cast<bool>(player_.finished);
      if (!tick && !sound) return;
      // When a sound's end and a tick fall on the same millisecond, the sound's end comes first.
      const long next =
          sound && (!tick || player_.endsAt <= timer_.dueAt) ? player_.endsAt : timer_.dueAt;
      // The clock stays at the last thing fired and does not move on to `until`. After
      // RunUntil(kFirst + 1000) with a long sound playing, now is still kFirst.
      if (next > until) return;
      world_.now = next;
      if (sound && next == player_.endsAt) {
        world_.Note("end");
        // The callback is taken out before it is called: left in place it would fire again, and
        // cleared afterwards it could wipe out a sound started meanwhile.
        std::exchange(player_.finished, nullptr)();
      } else {
        playback_.TimerTick();
      }
    }
  }
  void ExpectStopped() {
    EXPECT_FALSE(playback_.Playing());
    EXPECT_FALSE(host_.playing);
    EXPECT_EQ(host_.mode, " Режим: Стоп");
    EXPECT_TRUE(host_.tableInput);
    EXPECT_TRUE(host_.commands);
    EXPECT_FALSE(host_.playButtonDown);
    EXPECT_FALSE(timer_.enabled);
  }

  // The order of these members matters: the fakes keep a reference to world_, and playback_ is
  // given the fakes, so each must be built before its users and destroyed after them.
  test::TempFolder temp_{"sky_playback"};
  World world_;
  FakeTimer timer_{world_};
  FakePlayer player_{world_};
  FakeHost host_{world_};
  SequentialPlayback playback_{host_, timer_, player_};
};

constexpr long kFirst = SequentialPlayback::kFirstDelayMs;
constexpr long kPause = SequentialPlayback::kPauseMs;

std::string At(long ms, const std::string& what) { return std::to_string(ms) + " " + what; }

TEST_F(PlaybackTest, RowsPlayInTurnWithThePauseAfterEachSoundAndTheNextRowShownMeanwhile) {
  AddRow("a", 500);
  AddRow("b", -1);  // no file: skipped, its pause still counts
  AddRow("c", 700);
  PressPlay();
  EXPECT_TRUE(host_.playing);
  EXPECT_EQ(host_.mode, " Режим: Воспроизведение");
  EXPECT_FALSE(host_.tableInput);
  EXPECT_FALSE(host_.commands);

  RunUntil(1'000'000);

  // Row b has no sound but costs a full pause: row 3 is shown one pause after a ends, and c starts
  // one pause later still.
  const long aEnd = kFirst + 500;
  const long cStart = aEnd + kPause + kPause;
  EXPECT_EQ(world_.events,
            (Timeline{At(kFirst, "play a"), At(aEnd, "end"), At(aEnd, "show 2"),
                      At(aEnd + kPause, "show 3"), At(cStart, "play c"), At(cStart + 700, "end")}));
  ExpectStopped();
  // The interval is back at the first delay, ready for the next start.
  EXPECT_EQ(timer_.interval, kFirst);
}

TEST_F(PlaybackTest, TheTimerIsOffWhileASoundPlays) {
  AddRow("a", 5000);
  AddRow("b", 100);
  PressPlay();
  // The limit is inclusive, so the tick due at exactly kFirst fires and the sound starts.
  RunUntil(kFirst);
  EXPECT_TRUE(playback_.SoundPlaying());
  EXPECT_FALSE(timer_.enabled);
  EXPECT_EQ(timer_.interval, kPause);
  // A tick that comes anyway (already queued) plays nothing more.
  playback_.TimerTick();
  EXPECT_EQ(world_.events, (Timeline{At(kFirst, "play a")}));
}

TEST_F(PlaybackTest, StartingAtTheLastRowPlaysItAlone) {
  AddRow("a", 100);
  AddRow("b", 200);
  host_.current = 2;
  PressPlay();
  RunUntil(1'000'000);
  // There is no "show" entry: the sequence starts at the row already selected and has none to move
  // to.
  EXPECT_EQ(world_.events, (Timeline{At(kFirst, "play b"), At(kFirst + 200, "end")}));
  ExpectStopped();
  EXPECT_EQ(timer_.interval, kFirst);
}

TEST_F(PlaybackTest, AnEmptyTableEndsAtOnceInTheStoppedState) {
  PressPlay();
  // Checked without RunUntil, so the sequence has to end within the click itself, before any tick.
  ExpectStopped();
  EXPECT_TRUE(world_.events.empty());
}

TEST_F(PlaybackTest, PlayPressedWhileRecordingStopsTheRecorderFirst) {
  AddRow("a", 100);
  host_.recording = true;
  PressPlay();
  RunUntil(1'000'000);
  EXPECT_EQ(world_.events,
            (Timeline{At(0, "stop recording"), At(kFirst, "play a"), At(kFirst + 100, "end")}));
}

TEST_F(PlaybackTest, AStopDuringASoundEndsItAndNothingFollows) {
  AddRow("a", 5000);
  AddRow("b", 100);
  PressPlay();
  RunUntil(kFirst + 1000);
  // The record button's start, or the stop button, runs stopplay.
  std::function<void()> late = player_.finished;
  // Stopping cuts the sound, and the player then forgets its callback, so the copy had to be taken
  // before this call.
  playback_.Stop();
  EXPECT_FALSE(host_.playing);
  EXPECT_EQ(host_.mode, " Режим: Стоп");
  EXPECT_TRUE(host_.tableInput);
  EXPECT_FALSE(timer_.enabled);
  // A finish that was already on its way when the sound was cut changes nothing.
  late();
  RunUntil(1'000'000);
  // The cut is stamped kFirst because nothing was due in the 1000 ms after it, so the clock had
  // not moved.
  EXPECT_EQ(world_.events, (Timeline{At(kFirst, "play a"), At(kFirst, "cut")}));
  EXPECT_EQ(host_.current, 1);
}

TEST_F(PlaybackTest, AStoppedSequencesLateFinishIsNotTakenByTheNextSequence) {
  AddRow("a", 5000);
  AddRow("b", 100);
  PressPlay();
  RunUntil(kFirst + 1000);
  std::function<void()> late = player_.finished;
  host_.playButtonDown = false;
  playback_.PlayButtonClicked(false);
  PressPlay();  // again from row 1, while the cut sound's finish is still on its way
  // now is still kFirst here, so the second sequence's first tick comes at 2 * kFirst.
  RunUntil(world_.now + kFirst);
  ASSERT_TRUE(playback_.SoundPlaying());
  // This callback belongs to the first sequence. Taken for the new sound's end, it would show row
  // 2 while row 1 is still playing.
  late();
  EXPECT_TRUE(playback_.SoundPlaying()) << "the new sequence's sound is still playing";
  EXPECT_EQ(host_.current, 1) << "no move to the next row before that sound ends";
  RunUntil(1'000'000);
  EXPECT_EQ(
      world_.events,
      (Timeline{At(kFirst, "play a"), At(kFirst, "cut"), At(2 * kFirst, "play a"),
                At(2 * kFirst + 5000, "end"), At(2 * kFirst + 5000, "show 2"),
                At(2 * kFirst + 5000 + kPause, "play b"), At(2 * kFirst + 5100 + kPause, "end")}));
}

TEST_F(PlaybackTest, ReleasingThePlayButtonStopsAndOffersTheCommandsAgain) {
  AddRow("a", 100);
  AddRow("b", 100);
  PressPlay();
  // Row 2 is already shown but its sound has not started, so the stop has only the timer to
  // cancel, and no "cut" is expected.
  RunUntil(kFirst + 100 + 10);  // in the pause after the first sound
  host_.playButtonDown = false;
  playback_.PlayButtonClicked(false);
  RunUntil(1'000'000);
  ExpectStopped();
  EXPECT_EQ(world_.events,
            (Timeline{At(kFirst, "play a"), At(kFirst + 100, "end"), At(kFirst + 100, "show 2")}));
}

TEST_F(PlaybackTest, SinglePlayTakesTheCurrentRowExceptDuringTheSequence) {
  AddRow("a", 100);
  AddRow("b", -1);
  host_.recording = true;
  playback_.PlaySingle();
  host_.current = 2;
  playback_.PlaySingle();  // no file: nothing
  // Unlike the sequence, playing a single row leaves the recording running.
  EXPECT_TRUE(host_.recording);
  host_.current = 1;
  host_.recording = false;
  PressPlay();
  playback_.PlaySingle();
  EXPECT_EQ(world_.events, (Timeline{At(0, "single a")}));
}

}  // namespace
}  // namespace sky
