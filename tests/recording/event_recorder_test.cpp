/*
 * Feeds an EventRecorder one-second buffers and checks the events it closes: name, duration, mark
 * and the exact bytes of the WAV file. A burst opens or extends an event, quiet buffers count down
 * to its close, and ProcessBuffer returns true when the event that closed counts. The fixture's
 * harness holds options, clock, folder and run state outside the recorder, so they outlast a new
 * Start; tests that loop over cases reset the run state when they need fresh ordinals. Later tests
 * cover failing disks, long events, filters and the pulse controls.
 */
#include "recording/event_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "recorder_fixture.h"
#include "support/wav_bytes.h"

namespace sky::test {
namespace {

constexpr int32_t kRate = 11025;

// An event file: the header written out field by field, then the samples.
std::string ExpectedWav(int32_t rate, const std::string& samples) {
  // The header is built apart from the recorder, so comparing whole files also checks its length
  // fields.
  test::HeaderFields h;
  h.rate = static_cast<uint32_t>(rate);
  return test::WavHeaderBytes(static_cast<uint32_t>(samples.size()), h) + samples;
}

class EventRecorderTest : public ::testing::Test {
 protected:
  // Declared before the harness because h is built from temp.path(); members are destroyed in
  // reverse order, so the folder object also outlives the recorder.
  test::TempFolder temp{"sky_recorder"};
  RecorderHarness h{temp.path()};

  // Makes a recorder from the current configuration. Settings in h.config have to be in place
  // before this call, whereas h.options may change while the recorder runs.
  EventRecorder& Start(int32_t rate = kRate) {
    h.config.sampleRate = rate;
    return h.Start();
  }
  bool Process(const Buffer& b) {
    // ProcessBuffer may filter the samples in place, so it gets a copy and the caller's buffer
    // stays fit for building the expected file.
    Buffer copy = b;
    return h.recorder->ProcessBuffer(copy.data());
  }
  std::filesystem::path WavPath(const std::string& name) const {
    return temp.path() / (name + ".wav");
  }
};

TEST_F(EventRecorderTest, StopAfterNClosesAtTheNthQuietBuffer) {
  for (int stopAfter : {1, 2, 4}) {
    SCOPED_TRACE(stopAfter);
    // Each round starts with an empty folder and a new run state. The clock does not move, so
    // otherwise the second round's event would not get ordinal 0 again.
    std::filesystem::remove_all(temp.path());
    std::filesystem::create_directories(temp.path());
    h.run = RecorderRunState{};
    h.options.stopAfter = stopAfter;
    Start();
    const Buffer preRoll = Quiet(kRate, 1);
    const Buffer burst = Burst(kRate, 1000, 3000);
    std::vector<Buffer> quiet;
    for (int i = 0; i < stopAfter; ++i) quiet.push_back(Quiet(kRate, static_cast<uint8_t>(2 + i)));

    EXPECT_FALSE(Process(preRoll));
    EXPECT_EQ(h.shared.recorderMode.load(), RecorderMode::kWaiting);
    EXPECT_FALSE(Process(burst));
    EXPECT_EQ(h.shared.recorderMode.load(), RecorderMode::kRecording);
    // With stopAfter 4, three quiet buffers leave the event open and the fourth closes it; with 1
    // this loop does not run.
    for (int i = 0; i + 1 < stopAfter; ++i) {
      EXPECT_FALSE(Process(quiet[static_cast<size_t>(i)])) << "closed early at quiet " << i;
      EXPECT_TRUE(h.recorder->EventOpen());
    }
    EXPECT_TRUE(Process(quiet.back()));
    EXPECT_EQ(h.shared.recorderMode.load(), RecorderMode::kWaiting);
    EXPECT_FALSE(h.recorder->EventOpen());

    EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_0");
    // Counts from the first to the last burst sample, 3000 - 1000 + 1, however many quiet buffers
    // follow. As text that is 2001 / 11025 = 0.18 seconds.
    EXPECT_EQ(h.recorder->ClosedDuration(), 2001);
    EXPECT_EQ(h.recorder->ClosedDurationText(), " 0.18");
    EXPECT_EQ(h.recorder->ClosedMark(), "+");

    std::string samples = Bytes(preRoll) + Bytes(burst);
    for (int i = 0; i + 1 < stopAfter; ++i) samples += Bytes(quiet[static_cast<size_t>(i)]);
    samples += Bytes(quiet.back(), 3000);  // up to the last sample above the level
    const std::string file = ReadFile(WavPath("5_3_2004_7-9_0"));
    // With stopAfter 1 this is 44 + 2 * 11025 + 3000 = 25094 bytes: pre-roll, burst buffer and the
    // cut closing buffer.
    EXPECT_EQ(file.size(), 44u + kRate * (1u + static_cast<unsigned>(stopAfter)) + 3000u);
    // The two WAV length fields: the size at offset 4 leaves out the first 8 bytes, the one at
    // offset 40 the whole 44-byte header.
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(Le32(file, 40), file.size() - 44);
    EXPECT_EQ(file, ExpectedWav(kRate, samples));
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"5_3_2004_7-9_0.wav"});
  }
}

TEST_F(EventRecorderTest, StopAfterIsReadAgainWhileBurstsGoOn) {
  h.options.stopAfter = 1;
  Start();
  EXPECT_FALSE(Process(Burst(kRate, 100, kRate - 1)));
  // The second burst takes up this new value, so three quiet buffers are needed from there on.
  h.options.stopAfter = 3;
  EXPECT_FALSE(Process(Burst(kRate, 0, 500)));
  h.options.stopAfter = 1;  // read only with a burst: the countdown of 3 holds
  EXPECT_FALSE(Process(Quiet(kRate)));
  EXPECT_FALSE(Process(Quiet(kRate)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  // 100..10024 in the first buffer, then to 500 in the second.
  EXPECT_EQ(h.recorder->ClosedDuration(), (kRate - 100 + 1) + 500 + 1);
}

// One event and the verdict on it. `counted` is what the closing call must return, while
// `duration` is in samples and is checked for uncounted events too.
struct LengthCase {
  const char* what;
  int32_t rate;
  // Bursts of the event: first..last in its first buffer, `middle` full buffers, then a last
  // buffer with a burst 0..lastEnd (none when lastEnd < 0).
  int32_t first, last;
  int middle;
  int32_t lastEnd;
  bool ignoreLong;
  int limit;
  bool counted;
  int64_t duration;
};

TEST_F(EventRecorderTest, LengthRules) {
  const int64_t r44 = 44100;
  // An event must be longer than a twentieth of a second: 44100 / 20 = 2205 samples are too few
  // and 2206 enough; at 11025 the division gives 551. With ignoreLong, reaching the limit is
  // already too long. When a burst runs on into further buffers, the first one adds rate - first +
  // 1, so a start at 1 adds 44100, and with one middle buffer and a full last one the sum is
  // exactly 3 * 44100.
  const LengthCase cases[] = {
      {"exactly SampleRate div 20 at 44100", 44100, 1000, 1000 + 2204, 0, -1, false, 3, false,
       2205},
      {"one sample more", 44100, 1000, 1000 + 2205, 0, -1, false, 3, true, 2206},
      {"exactly SampleRate div 20 at 11025", 11025, 50, 50 + 550, 0, -1, false, 3, false, 551},
      {"one sample more at 11025", 11025, 50, 50 + 551, 0, -1, false, 3, true, 552},
      {"3 s limit, exactly 3 s", 44100, 1, 44099, 1, 44099, true, 3, false, 3 * r44},
      {"3 s limit, one sample less", 44100, 1, 44099, 1, 44098, true, 3, true, 3 * r44 - 1},
      {"no limit, exactly 3 s", 44100, 1, 44099, 1, 44099, false, 3, true, 3 * r44},
      {"600 s limit, exactly 600 s", 44100, 1, 44099, 598, 44099, true, 600, false, 600 * r44},
      {"600 s limit, one sample less", 44100, 1, 44099, 598, 44098, true, 600, true, 600 * r44 - 1},
  };
  // Gives the audio folder something to lose, so the check below sees both added and removed
  // entries.
  std::filesystem::create_directories(temp.path() / "kept");
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.what);
    h.options.noSave = true;
    h.options.longSignal = {c.ignoreLong, c.limit};
    h.options.stopAfter = 1;
    Start(c.rate);
    bool counted = Process(Burst(c.rate, c.first, c.last));
    // Handed over without a copy up to 598 times; with no filter chosen the recorder leaves the
    // samples as they are.
    Buffer full = Burst(c.rate, 0, c.rate - 1);
    for (int i = 0; i < c.middle; ++i) counted |= h.recorder->ProcessBuffer(full.data());
    if (c.lastEnd >= 0) counted |= Process(Burst(c.rate, 0, c.lastEnd));
    // Nothing may be reported while the burst goes on, even once the limit has been reached; the
    // verdict comes with the quiet buffer.
    EXPECT_FALSE(counted);
    EXPECT_EQ(Process(Quiet(c.rate)), c.counted);
    EXPECT_EQ(h.recorder->ClosedDuration(), c.duration);
    // With saving off there is neither a success nor an error mark, whether or not the event
    // counts.
    EXPECT_FALSE(h.recorder->ClosedMark().has_value());
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"kept"})
        << "saving off must leave the audio folder as it was";
  }
}

TEST_F(EventRecorderTest, NamesCountOrdinalsWithinTheMinuteFromTheHandlingTime) {
  h.options.stopAfter = 1;
  Start();
  struct Step {
    UtcTime at;
    Buffer buffer;
  };
  auto at = test::At;
  const Buffer good = Burst(kRate, 100, 5000);
  // 11 samples, far below the 551 that are still too short at this rate.
  const Buffer tooShort = Burst(kRate, 100, 110);
  const Buffer quiet = Quiet(kRate);
  // The minute is that of the buffer which opens the event. The event opened at 23:59:59 therefore
  // keeps its 2004 name although its second burst and its close fall in 2005. In minute 7:09 the
  // short event uses up ordinal 1, so the next one is 2; minute 7:10 starts at 0 again.
  const std::vector<Step> steps = {
      {at(2004, 3, 5, 7, 9, 10), good},     {at(2004, 3, 5, 7, 9, 11), quiet},
      {at(2004, 3, 5, 7, 9, 20), tooShort}, {at(2004, 3, 5, 7, 9, 21), quiet},
      {at(2004, 3, 5, 7, 9, 40), good},     {at(2004, 3, 5, 7, 9, 41), quiet},
      {at(2004, 3, 5, 7, 10, 0), good},     {at(2004, 3, 5, 7, 10, 1), quiet},
      {at(2004, 12, 31, 23, 59, 59), good}, {at(2005, 1, 1, 0, 0, 0), Burst(kRate, 0, 900)},
      {at(2005, 1, 1, 0, 0, 1), quiet},
  };
  std::vector<std::string> rows;
  for (const Step& s : steps) {
    // Set before the buffer is handled, because the recorder takes the name from the clock at that
    // time.
    h.clock.now = s.at;
    if (Process(s.buffer)) rows.emplace_back(h.recorder->ClosedName());
  }
  const std::vector<std::string> expected = {"5_3_2004_7-9_0", "5_3_2004_7-9_2", "5_3_2004_7-10_0",
                                             "31_12_2004_23-59_0"};
  EXPECT_EQ(rows, expected) << "the short event takes ordinal 1 and leaves no row";
  std::vector<std::string> files;
  for (const auto& name : expected) files.push_back(name + ".wav");
  // Events close in time order but the folder is compared in name order, where 31_12 comes before
  // 5_3 and 7-10 before 7-9.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(FolderEntries(temp.path()), files);
}

TEST_F(EventRecorderTest, OrdinalsGoOnAcrossRecordingsAndPastDroppedEvents) {
  h.options.stopAfter = 1;
  Start();
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_0");
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));  // ordinal 1, still open at the stop
  h.recorder.reset();                              // stop: the open event is dropped
  EXPECT_EQ(h.shared.recorderMode.load(), RecorderMode::kWaiting);

  Start();  // a new recording in the same minute
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  // The ordinal count lives in h.run and was advanced when the dropped event opened, so a new
  // recorder goes on with 2 instead of giving 1 again.
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_2");
  EXPECT_EQ(FolderEntries(temp.path()),
            (std::vector<std::string>{"5_3_2004_7-9_0.wav", "5_3_2004_7-9_2.wav"}));
}

TEST_F(EventRecorderTest, BurstThatCannotExtendClosesAndReopensInTheSameBuffer) {
  h.options.stopAfter = 1;
  Start();
  const Buffer preRoll = Quiet(kRate, 1);
  const Buffer first = Burst(kRate, 100, 5000);
  const Buffer single = Burst(kRate, 8000, 8000);  // start = end: not below it
  const Buffer carryOn = Burst(kRate, 0, 9000, 60, 3);
  const Buffer closing = Quiet(kRate, 4);
  EXPECT_FALSE(Process(preRoll));
  EXPECT_FALSE(Process(first));
  h.options.noSave = true;  // read only when an event opens from waiting
  h.options.longSignal = {true, 3};
  // This one call closes the first event, hence true, and opens the next from the same burst, so
  // the mode is still recording afterwards.
  EXPECT_TRUE(Process(single));
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_0");
  EXPECT_EQ(h.recorder->ClosedDuration(), 5000 - 100 + 1);
  EXPECT_TRUE(h.recorder->EventOpen());
  EXPECT_EQ(h.shared.recorderMode.load(), RecorderMode::kRecording);
  // The one read belongs to the first opening; the reopened event takes over the settings of the
  // closed one, so the changes made above don't reach it.
  EXPECT_EQ(h.options.longSignalReads, 1);
  // The closing buffer is cut at 8000, where the new burst lies, not at 5000, where the old one
  // ended. The duration still covers the old burst alone, 4901 samples.
  EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_0")),
            ExpectedWav(kRate, Bytes(preRoll) + Bytes(first) + Bytes(single, 8000)));

  EXPECT_FALSE(Process(carryOn));
  EXPECT_TRUE(Process(closing));
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_1");
  // 3026 for the buffer of the single sample and 9001 for the next, 12027 in all.
  EXPECT_EQ(h.recorder->ClosedDuration(), (kRate - 8000 + 1) + 9000 + 1);
  EXPECT_EQ(h.recorder->ClosedMark(), "+") << "saving carries over from the closed event";
  // The shared buffer stands in both files: up to sample 8000 in the first, and whole at the head
  // of this one, in place of a pre-roll.
  EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_1")),
            ExpectedWav(kRate, Bytes(single) + Bytes(carryOn) + Bytes(closing, 9000)))
      << "a reopened event has no pre-roll";
}

TEST_F(EventRecorderTest, PreRollIsTheSecondBeforeTheEvent) {
  h.options.stopAfter = 1;
  Start();
  const Buffer firstPreRoll = Quiet(kRate, 1);
  const Buffer closing = Quiet(kRate, 2);
  const Buffer second = Burst(kRate, 50, 4000, 70, 3);
  const Buffer end = Quiet(kRate, 4);
  EXPECT_FALSE(Process(firstPreRoll));
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(closing));
  EXPECT_FALSE(Process(second));
  EXPECT_TRUE(Process(end));
  // The buffer that closed the first event is also the second before the next one, so it serves
  // again, whole, as pre-roll. The oldest quiet buffer must not turn up here.
  EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_1")),
            ExpectedWav(kRate, Bytes(closing) + Bytes(second) + Bytes(end, 4000)));
}

TEST_F(EventRecorderTest, FirstBufferBurstGetsASilentPreRoll) {
  Start();
  const Buffer burst = Burst(kRate, 0, 700);
  EXPECT_FALSE(Process(burst));
  EXPECT_TRUE(Process(Quiet(kRate)));
  // With no earlier buffer to take, the second before the event is filled with 128, the silent
  // sample value.
  EXPECT_EQ(
      ReadFile(WavPath("5_3_2004_7-9_0")),
      ExpectedWav(kRate, std::string(kRate, char(128)) + Bytes(burst) + Bytes(Quiet(kRate), 700)));
}

// A table may end on any ordinal an event name holds; the next event of that minute still gets
// its file, and after the largest ordinal the minute starts again at the first free one.
TEST_F(EventRecorderTest, OrdinalsBeyondThirtyTwoBitsKeepTheirFiles) {
  // Takes ordinal 0 on disk, so the last case, which starts the count again, must pass over it and
  // land on 1.
  ASSERT_TRUE(WriteFileReplacing(WavPath("5_3_2004_7-9_0"), "earlier run 0"));
  const struct {
    int64_t lastOrdinal;
    std::string name;
  } cases[] = {{2147483646, "5_3_2004_7-9_2147483647"},
               {2147483647, "5_3_2004_7-9_2147483648"},
               {9999999998, "5_3_2004_7-9_9999999999"},
               {9999999999, "5_3_2004_7-9_1"}};
  h.options.stopAfter = 1;
  for (const auto& c : cases) {
    // With the last start in the clock's own minute, the recorder goes on from minuteOrdinal
    // instead of starting at 0.
    h.run.lastStartTime = StartMinuteOf(h.clock.now);
    h.run.minuteOrdinal = c.lastOrdinal;
    Start();
    EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
    EXPECT_TRUE(Process(Quiet(kRate)));
    EXPECT_EQ(h.recorder->ClosedName(), c.name) << c.lastOrdinal;
    EXPECT_EQ(h.recorder->ClosedMark(), "+") << c.lastOrdinal;
    EXPECT_TRUE(std::filesystem::exists(WavPath(c.name))) << c.name;
  }
  EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_0")), "earlier run 0");
}

TEST_F(EventRecorderTest, ExistingFilesAreNeverReplaced) {
  ASSERT_TRUE(WriteFileReplacing(WavPath("5_3_2004_7-9_0"), "earlier run 0"));
  ASSERT_TRUE(WriteFileReplacing(WavPath("5_3_2004_7-9_1"), "earlier run 1"));
  h.options.stopAfter = 1;
  Start();
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  // Ordinals whose files exist are passed over: 0 and 1 are taken, so the first event gets 2 and
  // the next goes on with 3.
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_2");
  EXPECT_EQ(h.recorder->ClosedMark(), "+");
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_3");
  EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_0")), "earlier run 0");
  EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_1")), "earlier run 1");
  // Two old files and two new ones, with no working file left behind.
  EXPECT_EQ(FolderEntries(temp.path()).size(), 4u);
}

TEST_F(EventRecorderTest, LongEventMovesToDiskAndKeepsItsBytes) {
  struct Case {
    size_t threshold;
    int buffers;  // full burst buffers after the opening one
  };
  // With 30000, pre-roll and opening burst make 44 + 22050 = 22094 bytes and stay in memory; the
  // next buffer brings 33119 and sends the event to disk. The second threshold, 4194304 bytes, is
  // passed with the 381st second of sound, well within the 400 buffers.
  const Case cases[] = {{30000, 12}, {size_t{4} << 20, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    std::filesystem::remove_all(temp.path());
    std::filesystem::create_directories(temp.path());
    h.run = RecorderRunState{};
    h.config.spillThreshold = c.threshold;
    Start();
    const Buffer preRoll = Quiet(kRate, 1);
    std::string samples = Bytes(preRoll);
    EXPECT_FALSE(Process(preRoll));
    bool wentToDisk = false;
    for (int i = 0; i <= c.buffers; ++i) {
      // The opening burst starts a little way in and the others at 0, so they join into one long
      // event that no quiet buffer interrupts.
      Buffer b = Burst(kRate, i == 0 ? 10 : 0, kRate - 1, 60, static_cast<uint8_t>(i));
      samples += Bytes(b);
      EXPECT_FALSE(Process(b));
      const auto entries = FolderEntries(temp.path());
      if (!entries.empty()) {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].front(), '.') << "the open event's file is hidden";
        wentToDisk = true;
      } else {
        // Once the event is on disk its file has to stay there until the close.
        EXPECT_FALSE(wentToDisk);
        EXPECT_LE(samples.size() + 44, c.threshold) << "still in memory past the threshold";
      }
    }
    EXPECT_TRUE(wentToDisk);
    const Buffer end = Quiet(kRate, 9);
    EXPECT_TRUE(Process(end));
    // The burst ended on the last index, 11024, so the closing buffer gives 11024 samples and its
    // final one is left out.
    samples += Bytes(end, kRate - 1);
    EXPECT_EQ(h.recorder->ClosedMark(), "+");
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"5_3_2004_7-9_0.wav"});
    EXPECT_EQ(ReadFile(WavPath("5_3_2004_7-9_0")), ExpectedWav(kRate, samples));
  }
}

// Real files whose writes start failing after a number of bytes, as on a full disk.
class FlakyFiles final : public EventFileSystem {
 public:
  StdEventFileSystem real;
  // Master switch for the failures below. Open files look at it through their owner, so clearing
  // it takes effect at once.
  bool failing = true;
  // Bytes that appends may put into one file; the largest value means no limit.
  uint64_t byteLimit = UINT64_MAX;
  bool failClose = false;
  bool failPublish = false;

  std::unique_ptr<EventFile> CreateNew(const std::filesystem::path& path) override {
    auto file = real.CreateNew(path);
    if (!file) return nullptr;
    // The file refers back to this object, which must therefore outlive any file it hands out.
    return std::make_unique<File>(std::move(file), *this);
  }
  PublishResult Publish(const std::filesystem::path& from,
                        const std::filesystem::path& to) override {
    if (failing && failPublish) return PublishResult::kFailed;
    return real.Publish(from, to);
  }
  void Remove(const std::filesystem::path& path) override { real.Remove(path); }

 private:
  class File final : public EventFile {
   public:
    File(std::unique_ptr<EventFile> inner, FlakyFiles& owner)
        : inner_(std::move(inner)), owner_(owner) {}
    bool Append(const uint8_t* data, size_t size) override {
      // Like a full disk, takes what still fits and then fails, so partial data really is left for
      // the recorder to remove. With a limit of 35000 and 33119 bytes written, an append of 11025
      // puts in 1881 and returns false; later appends add nothing.
      if (owner_.failing && written_ + size > owner_.byteLimit) {
        const size_t part = static_cast<size_t>(owner_.byteLimit - written_);
        inner_->Append(data, part);
        written_ += part;
        return false;
      }
      written_ += size;
      return inner_->Append(data, size);
    }
    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
      // Passed through uncounted: the limit applies to appended bytes, not to rewriting bytes
      // already there.
      return inner_->WriteAt(offset, data, size);
    }
    bool Close() override {
      // The real file is closed first, so that a reported failure does not leave its handle open.
      const bool closed = inner_->Close();
      return closed && !(owner_.failing && owner_.failClose);
    }

   private:
    std::unique_ptr<EventFile> inner_;
    FlakyFiles& owner_;
    uint64_t written_ = 0;
  };
};

TEST_F(EventRecorderTest, FailedWritesLeaveNoFileAndRecordingGoesOn) {
  struct Case {
    const char* what;
    size_t threshold;
    uint64_t byteLimit;
    bool failClose, failPublish;
  };
  // The event comes to 44 + 4 * 11025 + 3000 = 47144 bytes, counting the silent pre-roll. Under
  // the large threshold it is written at the close, where the limit of 5000 stops it. Under 30000
  // it goes to disk with the second buffer, at 33119 bytes: a limit of 100 fails right there, one
  // of 35000 with the third buffer.
  const Case cases[] = {
      {"disk full while writing the image", size_t{4} << 20, 5000, false, false},
      {"disk full after the image went to disk", 30000, 35000, false, false},
      {"disk full when the image goes to disk", 30000, 100, false, false},
      {"flush at close fails", size_t{4} << 20, UINT64_MAX, true, false},
      {"flush at close fails after going to disk", 30000, UINT64_MAX, true, false},
      {"final name cannot be given", size_t{4} << 20, UINT64_MAX, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(temp.path());
    std::filesystem::create_directories(temp.path());
    FlakyFiles flaky;
    flaky.byteLimit = c.byteLimit;
    flaky.failClose = c.failClose;
    flaky.failPublish = c.failPublish;
    h.files = &flaky;
    h.run = RecorderRunState{};
    h.config.spillThreshold = c.threshold;
    h.options.stopAfter = 1;
    Start();
    EXPECT_FALSE(Process(Burst(kRate, 100, kRate - 1)));
    EXPECT_FALSE(Process(Burst(kRate, 0, kRate - 1)));
    EXPECT_FALSE(Process(Burst(kRate, 0, 3000)));
    EXPECT_TRUE(Process(Quiet(kRate))) << "a failed write still counts the event";
    EXPECT_FALSE(h.recorder->FileSaved());
    EXPECT_EQ(h.recorder->ClosedMark(), "Ошибка при создании файла");
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{}) << "no partial file";

    // The same recorder must recover once writing works again. The failed event has used up
    // ordinal 0, so the next file ends in _1.
    flaky.failing = false;
    EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
    EXPECT_TRUE(Process(Quiet(kRate)));
    EXPECT_EQ(h.recorder->ClosedMark(), "+");
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"5_3_2004_7-9_1.wav"});
    // The recorder goes before the file system it uses, since `flaky` ends with this round;
    // h.files must not go on pointing at it either.
    h.recorder.reset();
    h.files = &h.realFiles;
  }
}

TEST_F(EventRecorderTest, MissingAudioFolderMarksTheRowAndRecordingGoesOn) {
  // A folder that does not exist makes creating the file fail. The event keeps its name and
  // ordinal 0, and the recorder doesn't make the folder itself.
  h.folder.folder = temp.path() / "missing";
  h.options.stopAfter = 1;
  Start();
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  EXPECT_EQ(h.recorder->ClosedMark(), "Ошибка при создании файла");
  EXPECT_EQ(h.recorder->ClosedName(), "5_3_2004_7-9_0");

  // The host may point the recorder at another folder between events.
  h.folder.folder = temp.path();
  EXPECT_FALSE(Process(Burst(kRate, 100, 5000)));
  EXPECT_TRUE(Process(Quiet(kRate)));
  EXPECT_EQ(h.recorder->ClosedMark(), "+");
  EXPECT_TRUE(std::filesystem::exists(WavPath("5_3_2004_7-9_1")));
}

TEST_F(EventRecorderTest, ImageTooLongForTheLengthFieldsIsNotSaved) {
  // Room for the header and exactly three seconds, 33119 bytes. The silent pre-roll and two burst
  // buffers fill it, so the closing samples go over.
  h.config.maxFileLength = 44 + 3 * kRate;
  h.options.stopAfter = 1;
  Start();
  EXPECT_FALSE(Process(Burst(kRate, 100, kRate - 1)));
  EXPECT_FALSE(Process(Burst(kRate, 0, kRate - 1)));
  EXPECT_TRUE(Process(Quiet(kRate)));  // 44 + 3 s + the closing samples: one too many
  EXPECT_EQ(h.recorder->ClosedMark(), "Ошибка при создании файла");
  EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{});
}

TEST_F(EventRecorderTest, StopDropsTheOpenEventWithoutTrace) {
  // Under the first threshold the dropped event is still in memory. Under 30000 the second burst
  // has sent it to disk, so dropping it must also delete its hidden file.
  for (size_t threshold : {size_t{4} << 20, size_t{30000}}) {
    SCOPED_TRACE(threshold);
    h.config.spillThreshold = threshold;
    h.options.stopAfter = 2;
    Start();
    EXPECT_FALSE(Process(Burst(kRate, 100, kRate - 1)));
    EXPECT_FALSE(Process(Burst(kRate, 0, kRate - 1)));
    EXPECT_FALSE(Process(Quiet(kRate)));
    EXPECT_TRUE(h.recorder->EventOpen());
    h.recorder->DropOpenEvent();
    EXPECT_FALSE(h.recorder->EventOpen());
    EXPECT_EQ(h.shared.recorderMode.load(), RecorderMode::kWaiting);
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{});
    EXPECT_FALSE(Process(Quiet(kRate))) << "nothing left to close";
    // A recorder destroyed with an open event (the stop) leaves nothing either.
    EXPECT_FALSE(Process(Burst(kRate, 100, kRate - 1)));
    EXPECT_FALSE(Process(Burst(kRate, 0, kRate - 1)));
    h.recorder.reset();
    EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{});
  }
}

TEST_F(EventRecorderTest, NoFilterLeavesTheBufferUntouched) {
  Start();
  const Buffer burst = Burst(kRate, 10, 9000);
  Buffer copy = burst;
  // Called directly because Process works on a copy and would hide a change to the samples.
  h.recorder->ProcessBuffer(copy.data());
  EXPECT_EQ(copy, burst);
}

TEST_F(EventRecorderTest, FilterHistoryAndKindCarryAcrossRecordings) {
  const Buffer a = Burst(kRate, 10, 9000, 90, 1);
  const Buffer b = Burst(kRate, 500, 600, 50, 2);
  const Buffer c = Quiet(kRate, 3);
  Buffer wantA = a, wantB = b, wantC = c;
  // One history runs through the three expected buffers, across the change of kind after the
  // first. The recorder has to match this although it is destroyed and made anew between the first
  // and second buffer, so the filter's past must outlive it.
  FilterHistory history;
  FilterBuffer(wantA.data(), wantA.size(), FilterKind::kBandPass, kRate, history);
  FilterBuffer(wantB.data(), wantB.size(), FilterKind::kReject50Hz, kRate, history);
  FilterBuffer(wantC.data(), wantC.size(), FilterKind::kReject50Hz, kRate, history);

  h.options.filter = FilterChoice::kBandPass;
  Start();
  Buffer gotA = a;
  h.recorder->ProcessBuffer(gotA.data());
  h.recorder.reset();
  h.options.filter = FilterChoice::kReject50Hz;
  Start();  // the next recording, another kind
  Buffer gotB = b;
  h.recorder->ProcessBuffer(gotB.data());
  h.options.filter = std::nullopt;  // no item of the group checked: the last kind stays
  Buffer gotC = c;
  h.recorder->ProcessBuffer(gotC.data());
  EXPECT_EQ(gotA, wantA);
  EXPECT_EQ(gotB, wantB);
  EXPECT_EQ(gotC, wantC);
  // Guards against a filter that does nothing, in which case the comparisons above would prove
  // little.
  EXPECT_NE(gotA, a);
}

TEST_F(EventRecorderTest, SensitivityFollowsTheLastCheckedButton) {
  // Level 20 at 44100 Hz: one sample at the level, then magnitude 4. Over the 4410-sample
  // window that sums to 17656, enough for the divisor 5 (17640) only.
  Buffer weak(44100);
  // 148 is 20 above silence; 132 and 124 lie 4 above and 4 below it, so the samples alternate
  // while the magnitude stays at 4.
  weak[0] = 148;
  for (size_t i = 1; i < weak.size(); ++i) weak[i] = i % 2 ? 132 : 124;
  // One sample above the level, then magnitude 5: 22066 over the window, enough for the divisor
  // 4 (22050) but not for 3 (29400).
  Buffer middling(44100);
  middling[0] = 149;
  for (size_t i = 1; i < middling.size(); ++i) middling[i] = i % 2 ? 133 : 123;
  struct Case {
    const char* what;
    std::vector<PulseControls> before;  // quiet buffers handled first with these controls
    PulseControls controls;
    const Buffer& input;
    bool opens;
  };
  // The four controls are the filter switch, then soft, medium and hard with divisors 5, 4 and 3.
  // The weak input's sum of 17656 meets 17640 but not 22050 or 29400. If several are checked the
  // last one counts; if none is, the choice made earlier stays, or medium in a new run.
  const Case cases[] = {
      {"pulse filter off", {}, {false, false, true, false}, weak, true},
      {"soft", {}, {true, true, false, false}, weak, true},
      {"medium", {}, {true, false, true, false}, weak, false},
      {"hard", {}, {true, false, false, true}, weak, false},
      {"soft and hard: the later wins", {}, {true, true, false, true}, weak, false},
      {"none checked keeps soft",
       {{true, true, false, false}},
       {true, false, false, false},
       weak,
       true},
      {"none checked keeps the default medium", {}, {true, false, false, false}, weak, false},
      {"medium opens what hard does not", {}, {true, false, true, false}, middling, true},
      {"hard on the same input", {}, {true, false, false, true}, middling, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the sensitivity kept from the case before; without this the cases with nothing
    // checked would depend on the order of the table.
    h.run = RecorderRunState{};
    Start(44100);
    for (const PulseControls& p : c.before) {
      h.options.pulse = p;
      EXPECT_FALSE(Process(Quiet(44100)));
    }
    h.options.pulse = c.controls;
    Process(c.input);
    EXPECT_EQ(h.recorder->EventOpen(), c.opens);
  }
}

// The pulse filter's window is the sample rate div 10 (1102 at 11025 Hz), shown by two inputs at
// level 20 and the medium divisor: one that a window of 1102 samples passes and a longer one
// fails, and one whose burst starts at the first sample above the level only for a window of
// 1102 or more (a shorter window starts it later, which shortens the event).
TEST_F(EventRecorderTest, PulseFilterWindowIsATenthOfTheSampleRate) {
  h.options.pulse = {true, false, true, false};
  h.options.stopAfter = 1;
  // Far enough from both ends of the buffer for a full window to fit before and after it.
  constexpr size_t kAt = 2000;
  // 21, then 1098 samples of 5: 5511 over 1102 samples (threshold 5510); 5515 for 1103.
  Buffer passesOnlyUpTo1102(kRate, 128);
  passesOnlyUpTo1102[kAt] = 149;
  for (size_t i = kAt + 1; i <= kAt + 1098; ++i) passesOnlyUpTo1102[i] = 133;
  // 21, silence, then 55 samples of 100 that end the 1102-sample window at kAt: 5520 there;
  // a shorter window reaches its threshold only further on.
  Buffer startsAtTheFirstSample(kRate, 128);
  startsAtTheFirstSample[kAt] = 149;
  // The last loud sample is at kAt + 1101. A window of 1101 starting at kAt would miss it and sum
  // to 21 + 54 * 100 = 5421, under its threshold of 5505.
  for (size_t i = kAt + 1102 - 55; i < kAt + 1102; ++i) startsAtTheFirstSample[i] = 228;

  Start();
  h.recorder->ProcessBuffer(Buffer(passesOnlyUpTo1102).data());
  EXPECT_TRUE(h.recorder->EventOpen());
  // Back to waiting, so that the second input opens an event of its own instead of extending this
  // one.
  h.recorder->DropOpenEvent();
  EXPECT_FALSE(Process(startsAtTheFirstSample));
  EXPECT_TRUE(Process(Quiet(kRate)));
  EXPECT_EQ(h.recorder->ClosedDuration(), 1102) << "the burst starts at the first sample";
}

TEST_F(EventRecorderTest, TriggerLevelIsReadEveryBuffer) {
  Start();
  // The burst has magnitude 60, just under 61; at 60 it opens an event, as equal to the level is
  // enough. The level changes without a new Start.
  h.shared.triggerLevel = 61;
  Process(Burst(kRate, 100, 200, 60));
  EXPECT_FALSE(h.recorder->EventOpen());
  h.shared.triggerLevel = 60;
  Process(Burst(kRate, 100, 200, 60));
  EXPECT_TRUE(h.recorder->EventOpen());
}

TEST_F(EventRecorderTest, RejectsSampleRatesOutsideTheIndexRange) {
  // A buffer holds one second, and the burst detection functions take counts and indices as
  // uint16_t, where 65536 would turn into 0. Such rates are refused when the recorder is made,
  // before any buffer arrives.
  for (int32_t rate : {0, -44100, 65536}) {
    h.config.sampleRate = rate;
    EXPECT_THROW(h.Start(), std::invalid_argument) << rate;
  }
}

}  // namespace
}  // namespace sky::test
