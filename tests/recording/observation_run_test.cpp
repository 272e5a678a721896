// The observation run both front ends share: how long the claim on the table lasts, a start that
// another recorder's claim or the device refuses, the ordinals going on from the table, and the
// timer tick that auto-saves with the front end's option, held the way the front end holds it.
#include "recording/observation_run.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "support/autosave_fakes.h"
#include "support/burst_generator.h"
#include "support/fixed_time.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;

RecordingOptions PlainOptions() {
  RecordingOptions options;
  options.pulse = {};
  options.stopAfter = 1;
  return options;
}

// The auto-save option and the hooks as a test sets them; notes where each tick ran.
class FakeFrontEnd final : public ObservationFrontEnd {
 public:
  explicit FakeFrontEnd(test::CallLog& calls)
      : calls_(calls),
        table(calls),
        history(calls),
        display(calls),
        recording(calls),
        power(calls) {}

  AutoSaveChoice AutoSave() const override { return autoSave; }
  ShutdownSchedule Shutdown() const override { return shutdown; }
  TimerTickHooks TickHooks() override { return {table, history, display, recording, power}; }
  void WithTableHeld(const std::function<void()>& step) override {
    calls_.push_back("hold");
    step();
    calls_.push_back("let go");
  }

  AutoSaveChoice autoSave;
  ShutdownSchedule shutdown;
  test::CallLog& calls_;
  test::FakeTable table;
  test::FakeHistory history;
  test::FakeDisplay display;
  test::FakeRecording recording;
  test::FakePower power;
};

class ObservationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(log_.NewTable().has_value());
    wall_.now = test::At(2026, 12, 14, 21, 59, 0);
  }

  std::unique_ptr<ObservationRun> MakeRun(TableClaimSpan span) {
    return std::make_unique<ObservationRun>(
        TableRecorderServices{log_, options_, host_, sync_, shared_, clock_}, frontEnd_, span);
  }

  // Another recorder's attempt at the same table.
  bool OtherRecorderMayClaim() { return RecordingClaim::Take(log_.Identity()).claim != nullptr; }

  // Starts on a generated input of two bursts, waits for its end and leaves the run recording.
  struct Input {
    BurstGenerator generator{kRate, kRate * 4, {{kRate * 12 / 10, kRate / 5, 90, 700}}};
    std::promise<void> ended;
    ProducerWaveInput wave{generator, InputPacing::kAsFastAsTaken, [this] { ended.set_value(); }};
    TableRecordingInput At(int rate) {
      TableRecordingInput in;
      in.wave = &wave;
      in.sampleRate = rate;
      in.streamLength = [this] { return wave.StreamLength(); };
      return in;
    }
  };

  test::TempFolder temp_{"sky_observation_run"};
  EventLog log_{temp_.path()};
  const PublishedOptions options_{PlainOptions()};
  test::NotingHost host_;
  LockedSyncCall sync_;
  SharedRecordingState shared_;
  test::FixedClock wall_;
  RecordingClock clock_{std::nullopt, &wall_};
  test::CallLog calls_;
  FakeFrontEnd frontEnd_{calls_};
};

TEST_F(ObservationRunTest, TheRunClaimsForEachRecordingOrLeavesTheClaimToTheFrontEnd) {
  {
    auto run = MakeRun(TableClaimSpan::kEachRecording);
    Input input;
    ASSERT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kStarted);
    EXPECT_FALSE(OtherRecorderMayClaim());
    run->Stop();
    EXPECT_FALSE(run->Recording());
    EXPECT_TRUE(OtherRecorderMayClaim());
  }
  {
    // The front end's claim, held past the stop for the table's last save; the run takes none.
    auto claimed = RecordingClaim::Take(log_.Identity());
    ASSERT_TRUE(claimed.claim) << claimed.error;
    auto run = MakeRun(TableClaimSpan::kByFrontEnd);
    Input input;
    ASSERT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kStarted);
    run->Stop();
    EXPECT_FALSE(OtherRecorderMayClaim());
    claimed.claim.reset();
    EXPECT_TRUE(OtherRecorderMayClaim());
    ASSERT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kStarted);
    EXPECT_TRUE(OtherRecorderMayClaim());
    run->Stop();
  }
}

TEST_F(ObservationRunTest, ARefusedStartLeavesNothingRunningAndNoClaim) {
  auto run = MakeRun(TableClaimSpan::kEachRecording);
  {
    auto held = RecordingClaim::Take(log_.Identity());
    ASSERT_TRUE(held.claim);
    Input input;
    EXPECT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kHeldElsewhere);
    EXPECT_FALSE(run->Recording());
    EXPECT_NE(run->ClaimError().find(log_.Identity().TablePath().filename().string()),
              std::string::npos)
        << run->ClaimError();
  }
  Input input;
  // A rate the input does not take is refused as a sound card refuses it.
  EXPECT_EQ(run->Start(input.At(48000)), ObservationRun::StartOutcome::kDeviceRefused);
  EXPECT_FALSE(run->Recording());
  EXPECT_TRUE(OtherRecorderMayClaim());
  EXPECT_EQ(run->AutoSaveMinute(), -1);
}

TEST_F(ObservationRunTest, EachStartGoesOnFromTheTablesLastOrdinal) {
  log_.Table().AppendEventRow("14_12_2026_21-59_4", " 0.10", std::nullopt);
  auto run = MakeRun(TableClaimSpan::kEachRecording);
  for (const char* expected : {"14_12_2026_21-59_5", "14_12_2026_21-59_6"}) {
    Input input;
    ASSERT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kStarted);
    input.ended.get_future().wait();
    run->Stop();
    EXPECT_EQ(log_.Table().Cell(log_.Table().EventCount(), kNameColumn), expected);
  }
  EXPECT_EQ(log_.Table().EventCount(), 3);
}

TEST_F(ObservationRunTest, TheTickAutoSavesOnlyWhileRecordingAtTheFrontEndsMinute) {
  auto run = MakeRun(TableClaimSpan::kEachRecording);
  frontEnd_.autoSave = {true, 10};
  run->RescheduleAutoSave();
  EXPECT_EQ(run->AutoSaveMinute(), 9);  // minute 59 + 10

  wall_.now = test::At(2026, 12, 14, 22, 9, 0);
  EXPECT_EQ(run->TimerTick(), TimerTickAction::kNothing);  // not recording
  EXPECT_EQ(calls_, (test::CallLog{"hold", "let go"}));

  Input input;
  wall_.now = test::At(2026, 12, 14, 22, 0, 0);
  ASSERT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kStarted);
  EXPECT_EQ(run->AutoSaveMinute(), 10);  // a start schedules from now
  // A new period counts from the next time the minute is worked out.
  frontEnd_.autoSave.period = 20;
  calls_.clear();
  wall_.now = test::At(2026, 12, 14, 22, 10, 0);
  EXPECT_EQ(run->TimerTick(), TimerTickAction::kAutoSave);
  EXPECT_EQ(calls_.front(), "hold");
  EXPECT_EQ(calls_.back(), "let go");
  EXPECT_EQ(frontEnd_.table.writes, 1);
  EXPECT_EQ(run->AutoSaveMinute(), 30);
  run->Stop();
}

TEST_F(ObservationRunTest, ADueShutdownStopsThroughTheFrontEnd) {
  auto run = MakeRun(TableClaimSpan::kEachRecording);
  Input input;
  ASSERT_EQ(run->Start(input.At(kRate)), ObservationRun::StartOutcome::kStarted);
  const UtcTime now = wall_.now;
  frontEnd_.shutdown = {true, now.day - 1, now.month - 1, now.hour};
  calls_.clear();
  EXPECT_EQ(run->TimerTick(), TimerTickAction::kShutdown);
  EXPECT_NE(std::find(calls_.begin(), calls_.end(), "stop"), calls_.end());
  EXPECT_NE(std::find(calls_.begin(), calls_.end(), "power off"), calls_.end());
  run->Stop();
}

}  // namespace
}  // namespace sky
