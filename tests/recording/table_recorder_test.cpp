// Recording into the event table from a generated input: a row and a file for every counted
// event, told to the listener in order; names that go on across recordings and from the table's
// last row; the partial last second and the buffer limit left out.
#include "recording/table_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "recording/disk_guard.h"
#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "support/burst_generator.h"
#include "support/fixed_time.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;

// No filter, stop after one quiet buffer, files written.
RecordingOptions PlainOptions() {
  RecordingOptions options;
  options.pulse = {};
  options.stopAfter = 1;
  return options;
}

// Notes each row the table tells of as inserted, as the table holds it when told.
class RowNotes final : public EventTableListener {
 public:
  explicit RowNotes(EventTable& table) : table_(table) { table_.AddListener(this); }
  ~RowNotes() override { table_.RemoveListener(this); }
  void TableChanged(const TableChange& change) override {
    if (change.kind != TableChangeKind::kRowsInserted) return;
    for (int row = change.first; row < change.first + change.count; ++row) {
      rows.push_back(row);
      names.emplace_back(table_.Cell(row, kNameColumn));
      countWhenTold.push_back(table_.EventCount());
    }
  }
  std::vector<int> rows;
  std::vector<std::string> names;
  std::vector<int> countWhenTold;

 private:
  EventTable& table_;
};

// Bursts of 0.2 s at 1.2 s and 4.5 s, in 8.5 s of audio: two events, eight whole buffers.
const std::vector<GeneratedBurst> kTwoBursts = {{kRate * 12 / 10, kRate / 5, 90, 700},
                                                {kRate * 45 / 10, kRate / 5, 90, 700}};
constexpr uint64_t kSamples = kRate * 85 / 10;

class TableRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(log_.NewTable().has_value()); }

  // Records the generated input to its end and stops.
  void Record(TableRecorder& recorder, const std::vector<GeneratedBurst>& bursts,
              std::optional<uint64_t> maxBuffers = std::nullopt) {
    // With a limit the input goes on well beyond it, to its end.
    BurstGenerator generator(kRate, maxBuffers ? 4 * kSamples : kSamples, bursts);
    std::promise<void> done;
    ProducerWaveInput input(generator, InputPacing::kAsFastAsTaken, [&] { done.set_value(); });
    TableRecordingInput in;
    in.wave = &input;
    in.sampleRate = kRate;
    in.streamLength = [&input] { return input.StreamLength(); };
    if (maxBuffers) {
      in.maxBuffers = maxBuffers;
      in.onLimitReached = [this] { ++limitReports_; };
    }
    ASSERT_EQ(recorder.Start(in), WaveResult::kOk);
    EXPECT_TRUE(recorder.Recording());
    done.get_future().wait();
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
  }

  test::TempFolder temp_{"sky_table_recorder"};
  const fs::path dir_ = temp_.path();
  EventLog log_{dir_};
  const PublishedOptions options_{PlainOptions()};
  test::NotingHost host_;
  LockedSyncCall sync_;
  SharedRecordingState shared_;
  RecordingClock clock_{UnixSecondsFromUtc(test::At(2026, 12, 14, 21, 59, 0))};
  RowNotes notes_{log_.Table()};
  int limitReports_ = 0;
};

TEST_F(TableRecorderTest, EveryCountedEventGetsARowAndAFileAndNamesGoOnInTheNextRecording) {
  TableRecorder recorder({log_, options_, host_, sync_, shared_, clock_});
  Record(recorder, kTwoBursts);
  EXPECT_EQ(recorder.BuffersHandled(), 8u);  // the half-filled last second is not recorded
  Record(recorder, kTwoBursts);
  EXPECT_EQ(recorder.BuffersHandled(), 8u);

  const std::vector<std::string> names = {"14_12_2026_21-59_0", "14_12_2026_21-59_1",
                                          "14_12_2026_21-59_2", "14_12_2026_21-59_3"};
  EXPECT_EQ(notes_.rows, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(notes_.countWhenTold, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(notes_.names, names);
  ASSERT_EQ(log_.Table().EventCount(), 4);
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(log_.Table().Cell(row, kMarkColumn), "+") << row;
    EXPECT_TRUE(fs::is_regular_file(log_.Identity().AudioFolder / (names[row - 1] + ".wav")));
  }
  EXPECT_FALSE(log_.Table().TableSaved());
}

TEST_F(TableRecorderTest, OrdinalsGoOnFromTheTablesLastRowOnlyWhenAsked) {
  const struct {
    std::vector<std::string> rows;  // in the table before recording
    bool continueFromTable;
    std::string first;  // the name of the first recorded event
  } cases[] = {
      {{"14_12_2026_21-59_4"}, true, "14_12_2026_21-59_5"},
      {{"14_12_2026_21-59_9", "14_12_2026_21-58_4"}, true, "14_12_2026_21-59_0"},
      {{"14_12_2026_21-59_4", "not an event"}, true, "14_12_2026_21-59_0"},
      {{}, true, "14_12_2026_21-59_0"},
      {{"14_12_2026_21-59_4"}, false, "14_12_2026_21-59_0"},
  };
  for (const auto& c : cases) {
    log_.Table().Clear();
    for (const auto& name : c.rows) log_.Table().AppendEventRow(name, " 0.10", std::nullopt);
    RowNotes notes(log_.Table());
    TableRecorder recorder({log_, options_, host_, sync_, shared_, clock_});
    if (c.continueFromTable) recorder.ContinueOrdinalsFromTable();
    Record(recorder, {kTwoBursts[0]});
    ASSERT_EQ(notes.names.size(), 1u) << c.first;
    EXPECT_EQ(notes.names[0], c.first);
    EXPECT_EQ(notes.rows[0], static_cast<int>(c.rows.size()) + 1);
    fs::remove(log_.Identity().AudioFolder / (c.first + ".wav"));
  }
}

TEST_F(TableRecorderTest, NothingIsRecordedAfterTheBufferLimit) {
  TableRecorder recorder({log_, options_, host_, sync_, shared_, clock_});
  Record(recorder, kTwoBursts, 3);
  EXPECT_EQ(recorder.BuffersHandled(), 3u);
  EXPECT_EQ(limitReports_, 1);
  EXPECT_EQ(notes_.names, (std::vector<std::string>{"14_12_2026_21-59_0"}));
}

// Free space that the test sets before each file is asked for.
class ScriptedFreeSpace final : public FreeSpaceSource {
 public:
  explicit ScriptedFreeSpace(std::vector<uint64_t> answers) : answers_(std::move(answers)) {}
  std::optional<uint64_t> FreeBytes(const fs::path&) const override {
    return answers_.at(std::min(asked_++, answers_.size() - 1));
  }

 private:
  std::vector<uint64_t> answers_;
  mutable size_t asked_ = 0;
};

TEST_F(TableRecorderTest, TheDiskGuardListsEventsWithoutFilesWhileTheDiskIsLow) {
  ScriptedFreeSpace space({5000, 10, 5000});
  std::vector<bool> changes;
  DiskGuard guard(space, 1000, [&](bool saving, uint64_t) { changes.push_back(saving); });
  TableRecorder recorder({log_, options_, host_, sync_, shared_, clock_, nullptr, &guard});
  const std::vector<GeneratedBurst> three = {
      kTwoBursts[0], {kRate * 32 / 10, kRate / 5, 90, 700}, {kRate * 65 / 10, kRate / 5, 90, 700}};
  Record(recorder, three);
  ASSERT_EQ(log_.Table().EventCount(), 3);
  const std::string marks[] = {"+", "", "+"};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(log_.Table().Cell(row, kMarkColumn), marks[row - 1]) << row;
    EXPECT_EQ(fs::exists(log_.Identity().AudioFolder /
                         (std::string(log_.Table().Cell(row, kNameColumn)) + ".wav")),
              row != 2);
  }
  EXPECT_EQ(recorder.FilesHeldBack(), 1);
  EXPECT_EQ(recorder.FilesLost(), 0);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace sky
