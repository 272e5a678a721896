// The headless recorder end to end: a generated recording in, the table file, the event WAV
// files and the printed rows out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/files.h"
#include "support/process.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCli;

constexpr int kRate = 11025;
constexpr int kLevel = 20;
// The options that make the recorder's output follow from the input alone.
const std::string kFixed =
    " --auto-level off --trigger-level 20 --stop-after 1 --filter none --pulse-filter off ";

// Quiet noise (magnitudes 0..3) with a 1 kHz tone of amplitude 60 in [from, to) samples.
std::vector<uint8_t> Recording(size_t seconds, std::vector<std::pair<size_t, size_t>> bursts,
                               size_t extraSamples = 0) {
  std::vector<uint8_t> s(seconds * kRate + extraSamples);
  uint32_t state = 12345;
  for (auto& v : s) {
    state = state * 1103515245 + 12345;
    v = static_cast<uint8_t>(128 + static_cast<int>((state >> 16) % 7) - 3);
  }
  for (const auto& [from, to] : bursts) {
    for (size_t i = from; i < to && i < s.size(); ++i) {
      s[i] = static_cast<uint8_t>(128 + std::lround(60 * std::sin(2 * M_PI * 1000.0 * i / kRate)));
    }
  }
  return s;
}

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

std::string WavHeader(uint32_t dataBytes) {
  test::HeaderFields h;
  h.rate = kRate;
  return test::WavHeaderBytes(dataBytes, h);
}

// The last index in [from, to) whose magnitude exceeds the level, relative to from.
size_t LastAbove(const std::vector<uint8_t>& s, size_t from, size_t to) {
  size_t last = 0;
  for (size_t i = from; i < to; ++i) {
    if (std::abs(int(s[i]) - 128) > kLevel) last = i - from;
  }
  return last;
}

size_t FirstAtOrAbove(const std::vector<uint8_t>& s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (std::abs(int(s[i]) - 128) >= kLevel) return i - from;
  }
  return to - from;
}

TEST(RecordCommand, WritesTableRowsAndEventFilesByteForByte) {
  test::TempFolder dir("sky_record_e2e");
  // One burst in second 2 and one spanning seconds 5 and 6.
  const auto samples =
      Recording(10, {{2 * kRate + 3000, 2 * kRate + 5000}, {5 * kRate + 9000, 6 * kRate + 2000}});
  test::WriteWav8(dir.path() / "in.wav", kRate, samples);
  const auto r = RunCli(dir.path(),
                        "record --input in.wav --table obs.evt --start-time "
                        "2026-12-14T21:59:00Z" +
                            kFixed);
  ASSERT_EQ(r.status, 0) << r.err;

  // Event 1 opens in buffer 2 (handled at 21:59:03) and closes in quiet buffer 3.
  const size_t start1 = FirstAtOrAbove(samples, 2 * kRate, 3 * kRate);
  const size_t end1 = LastAbove(samples, 2 * kRate, 3 * kRate);
  std::string wav1 = std::string(samples.begin() + kRate, samples.begin() + 3 * kRate);
  wav1 += std::string(samples.begin() + 3 * kRate, samples.begin() + 3 * kRate + end1);
  // Event 2 opens in buffer 5, goes on in buffer 6 and closes in buffer 7.
  const size_t start2 = FirstAtOrAbove(samples, 5 * kRate, 6 * kRate);
  const size_t end2 = LastAbove(samples, 6 * kRate, 7 * kRate);
  std::string wav2 = std::string(samples.begin() + 4 * kRate, samples.begin() + 7 * kRate);
  wav2 += std::string(samples.begin() + 7 * kRate, samples.begin() + 7 * kRate + end2);

  const size_t duration1 = end1 - start1 + 1;
  const size_t duration2 = (kRate - start2 + 1) + end2 + 1;
  char d1[16], d2[16];
  std::snprintf(d1, sizeof d1, " %4.2f", double(duration1) / kRate);
  std::snprintf(d2, sizeof d2, " %4.2f", double(duration2) / kRate);
  EXPECT_EQ(r.out, "1\t14_12_2026_21-59_0\t" + std::string(d1) + "\t+\n" +
                       "2\t14_12_2026_21-59_1\t" + std::string(d2) + "\t+\n");

  EXPECT_EQ(ReadFileBytes(dir.path() / "obs" / "14_12_2026_21-59_0.wav"),
            WavHeader(static_cast<uint32_t>(wav1.size())) + wav1);
  EXPECT_EQ(ReadFileBytes(dir.path() / "obs" / "14_12_2026_21-59_1.wav"),
            WavHeader(static_cast<uint32_t>(wav2.size())) + wav2);
  EXPECT_EQ(
      ReadFileBytes(dir.path() / "obs.evt"),
      test::TableFileBytes({{"1", "14_12_2026_21-59_0", d1}, {"2", "14_12_2026_21-59_1", d2}}));
  // Only the two event files: no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "obs"), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::exists(dir.path() / "Skyecholog.hst"));
}

TEST(RecordCommand, AppendsToAnExistingTableWithoutReplacingItsFiles) {
  test::TempFolder dir("sky_record_append");
  const auto samples = Recording(4, {{kRate + 100, kRate + 3000}});
  test::WriteWav8(dir.path() / "in.wav", kRate, samples);
  const std::string args =
      "record --input in.wav --table obs.evt --start-time 2026-12-14T21:59:00Z" + kFixed;
  ASSERT_EQ(RunCli(dir.path(), args).status, 0);
  const std::string firstFile = ReadFileBytes(dir.path() / "obs" / "14_12_2026_21-59_0.wav");
  // The same recording again: same minute, so the name would repeat; the ordinal moves on.
  const auto again = RunCli(dir.path(), args);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out.substr(0, again.out.find('\t', 2)), "2\t14_12_2026_21-59_1");
  EXPECT_EQ(ReadFileBytes(dir.path() / "obs" / "14_12_2026_21-59_0.wav"), firstFile);
  EXPECT_EQ(ReadFileBytes(dir.path() / "obs" / "14_12_2026_21-59_1.wav"), firstFile);
  const std::string table = ReadFileBytes(dir.path() / "obs.evt");
  EXPECT_EQ(table.substr(0, 4), Le32(2));
}

TEST(RecordCommand, AnEventWithoutAFileKeepsItsNameFromTheNextRun) {
  test::TempFolder dir("sky_record_nofile");
  test::WriteWav8(dir.path() / "in.wav", kRate, Recording(4, {{kRate + 100, kRate + 3000}}));
  const std::string args =
      "record --input in.wav --table obs.evt --no-audio-files "
      "--start-time 2026-12-14T21:59:00Z" +
      kFixed;
  const auto first = RunCli(dir.path(), args);
  ASSERT_EQ(first.status, 0);
  EXPECT_NE(first.err.find(" 1 event in "), std::string::npos) << first.err;
  // The same minute again: no file holds the first name, yet the table does.
  const auto again = RunCli(dir.path(), args);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find(" 2 events in "), std::string::npos) << again.err;
  EXPECT_EQ(again.out.substr(0, again.out.find('\t', 2)), "2\t14_12_2026_21-59_1");
}

TEST(RecordCommand, PartialLastSecondAndOpenEventAtTheEndLeaveNoEvent) {
  test::TempFolder dir("sky_record_end");
  struct Case {
    const char* what;
    std::vector<uint8_t> samples;
    std::string options;
  };
  const Case cases[] = {
      // The quiet partial second would close the event if it were handed to the recorder.
      {"event before the final partial second",
       Recording(3, {{2 * kRate + 10, 2 * kRate + 900}}, 1000), kFixed},
      {"event still open when the input ends", Recording(3, {{2 * kRate + 10, 2 * kRate + 3000}}),
       std::string(kFixed).replace(kFixed.find("--stop-after 1"), 14, "--stop-after 3")},
      {"burst after the --duration limit", Recording(5, {{3 * kRate + 10, 3 * kRate + 3000}}),
       kFixed + " --duration 3"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir.path() / "t");
    fs::remove(dir.path() / "t.evt");
    test::WriteWav8(dir.path() / "in.wav", kRate, c.samples);
    const auto r = RunCli(dir.path(), "record --input in.wav --table t.evt" + c.options);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_TRUE(fs::is_empty(dir.path() / "t")) << c.what;
    // A table without events is not written: an empty table file could not be opened again.
    EXPECT_FALSE(fs::exists(dir.path() / "t.evt")) << c.what;
  }
}

TEST(RecordCommand, StandardInputAndSettingsFileOverrides) {
  test::TempFolder dir("sky_record_stdin");
  const auto samples = Recording(4, {{kRate + 100, kRate + 3000}});
  {
    std::ofstream raw(dir.path() / "in.raw", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
    std::ofstream ini(dir.path() / "Skyecholog.ini", std::ios::binary);
    ini << "[Record_Options]\r\nFrequency=11025\r\nAutoLevel=Off\r\nTimeStop=1\r\n"
           "NoSaveFiles=On\r\nTriggerLevel=20\r\n";
  }
  const auto r = RunCli(dir.path(), "record --input - --start-time 2026-01-02T03:04:05Z",
                        (dir.path() / "in.raw").string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The unnamed table in the working folder; audio files off, so the mark is empty.
  EXPECT_EQ(r.out.substr(0, r.out.find('\t', 2)), "1\t2_1_2026_3-4_0");
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.out[r.out.size() - 2], '\t');
  EXPECT_TRUE(fs::exists(dir.path() / "noname.evt"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "noname"));
}

TEST(RecordCommand, AutomaticLevelGivesTheSameEventsOnEveryRun) {
  test::TempFolder dir("sky_record_autolevel");
  // Long enough for several automatic levels (one per 1000 polls of 10 ms); bursts of many sizes.
  std::vector<std::pair<size_t, size_t>> bursts;
  for (size_t k = 0; k < 40; ++k)
    bursts.push_back({k * 3 * kRate + 500, k * 3 * kRate + 700 + k * 150});
  test::WriteWav8(dir.path() / "in.wav", kRate, Recording(120, bursts));
  std::string first;
  for (int run = 0; run < 3; ++run) {
    fs::remove_all(dir.path() / "t");
    fs::remove(dir.path() / "t.evt");
    const auto r = RunCli(dir.path(),
                          "record --input in.wav --table t.evt --auto-level on "
                          "--start-time 2026-12-14T21:59:00Z");
    ASSERT_EQ(r.status, 0) << r.err;
    if (run == 0) {
      first = r.out;
      EXPECT_FALSE(first.empty());
    } else {
      EXPECT_EQ(r.out, first) << "run " << run;
    }
  }
}

TEST(RecordCommand, RealTimeRecordingAutoSavesTheTable) {
  test::TempFolder dir("sky_record_autosave");
  // With a period of 60 minutes the save is due in the minute it was scheduled in, so the first
  // tick of the 50-second timer (at 21:59:50 by the recording's clock) saves the table.
  test::WriteWav8(dir.path() / "in.wav", kRate,
                  Recording(53, {{2 * kRate + 100, 2 * kRate + 3000}}));
  std::ofstream(dir.path() / "Skyecholog.ini", std::ios::binary)
      << "[Other_Options]\r\nAutoSave=On\r\nAutoSavePeriod=60\r\n";
  const auto r = RunCli(dir.path(),
                        "record --input in.wav --table t.evt --realtime "
                        "--start-time 2026-12-14T21:59:00Z" +
                            kFixed);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.substr(0, r.out.find('\t', 2)), "1\t14_12_2026_21-59_0");
  const std::string history = ReadFileBytes(dir.path() / "Skyecholog.hst");
  // "Автосохранение - 14.12.2026 в 21 ч. 59 мин." in code page 1251.
  EXPECT_NE(history.find("\xC0\xE2\xF2\xEE\xF1\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 - "
                         "14.12.2026 \xE2 21 \xF7. 59 \xEC\xE8\xED.\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir.path() / "t.evt").substr(0, 4), Le32(1));
}

TEST(RecordCommand, BadInputIsRefusedAndChangesNothing) {
  test::TempFolder dir("sky_record_bad");
  test::WriteWav8(dir.path() / "in.wav", kRate, Recording(3, {{kRate + 100, kRate + 3000}}));
  // A count of three over a single record.
  std::string damaged =
      Le32(3) + test::TableFileBytes({{"1", "1_1_2026_0-0_0", " 0.10"}}).substr(4);
  {
    std::ofstream(dir.path() / "damaged.evt", std::ios::binary) << damaged;
    std::ofstream(dir.path() / "bad.wav", std::ios::binary) << "RIFF????WAVEjunk";
  }
  fs::create_directory(dir.path() / "folder.wav");
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"record --input missing.wav --table a.evt", 1, "missing.wav"},
      {"record --input bad.wav --table a.evt", 1, "bad.wav"},
      {"record --input in.wav --table damaged.evt", 1, "Невозможно открыть файл"},
      {"record --input in.wav --table nofolder/a.evt", 1, "nofolder"},
      {"record --input in.wav --rate 8000", 2, "--rate"},
      {"record --input in.wav --stop-after 9", 2, "--stop-after"},
      {"record --input in.wav --start-time 2026-02-30T00:00:00Z", 2, "--start-time"},
      {"record --input in.wav --bogus", 2, "unknown option --bogus"},
      {"record --input in.wav stray", 2, "unexpected argument 'stray'"},
      // Less than the one second recorded at a time would never end a sound card's recording.
      {"record --input in.wav --duration 0.5", 2, "--duration"},
      {"record --input in.wav --duration inf", 2, "--duration"},
      {"record --input in.wav --duration 1e30", 2, "--duration"},
      {"record", 2, "--input"},
      {"record --input in.wav --table ''", 2, "--table"},
      {"record --input in.wav --settings ''", 2, "--settings"},
      {"record --input '' --table a.evt", 2, "--input"},
      {"record --input folder.wav --table a.evt", 1, "folder.wav: a folder"},
      // Without an extension the audio folder would take the table's own name.
      {"record --input in.wav --table a", 1, "extension"},
      {"record --input device: --table a.evt", 2, "'skyecholog-cli devices'"},
      {"record --input device:no-such-input --table a.evt", 1, "no-such-input"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(ReadFileBytes(dir.path() / "damaged.evt"), damaged);
  EXPECT_FALSE(fs::exists(dir.path() / "a.evt"));
  EXPECT_FALSE(fs::exists(dir.path() / "a"));
  // Nor is the unnamed table's folder left behind by a table that could not be read.
  EXPECT_FALSE(fs::exists(dir.path() / "noname"));
}

}  // namespace
}  // namespace sky
