// `record` as a station left alone: one table a UTC month in the station folder, moving on at
// the first event of a new month; appending after a restart; events listed without files while
// the disk guard holds them back; the metrics file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "support/files.h"
#include "support/process.h"
#include "support/prometheus_text.h"
#include "support/recorded_files.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCli;
using test::TableNames;
using test::WavNames;

constexpr int kRate = 11025;
const std::string kFixed =
    " --auto-level off --trigger-level 20 --stop-after 1 --filter none --pulse-filter off ";

// Quiet noise with a 0.2 s tone of amplitude 60 at the start of each listed second.
std::vector<uint8_t> Bursts(size_t seconds, const std::vector<size_t>& at) {
  std::vector<uint8_t> s(seconds * kRate);
  uint32_t state = 777;
  for (auto& v : s) {
    state = state * 1103515245 + 12345;
    v = static_cast<uint8_t>(128 + static_cast<int>((state >> 16) % 7) - 3);
  }
  for (size_t second : at) {
    for (size_t i = second * kRate + 1000; i < second * kRate + 1000 + kRate / 5; ++i) {
      s[i] = static_cast<uint8_t>(128 + std::lround(60 * std::sin(2 * M_PI * 1000.0 * i / kRate)));
    }
  }
  return s;
}

// The event names of the printed rows.
std::vector<std::string> PrintedNames(const std::string& out) {
  std::vector<std::string> names;
  size_t begin = 0;
  while (begin < out.size()) {
    const size_t end = out.find('\n', begin);
    const std::string line = out.substr(begin, end - begin);
    const size_t a = line.find('\t');
    names.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
    begin = end + 1;
  }
  return names;
}

struct MonthCase {
  const char* start;
  const char* oldMonth;
  const char* newMonth;
  const char* newMonthPrefix;  // how the new month's names end their date
};

class StationRollover : public ::testing::TestWithParam<MonthCase> {};

// 30 s before midnight: bursts in seconds 5 and 20 fall in the old month, 40 and 50 in the new.
TEST_P(StationRollover, TheFirstEventOfANewMonthBeginsItsTable) {
  const MonthCase c = GetParam();
  test::TempFolder dir("sky_station_month");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(60, {5, 20, 40, 50}));
  const auto r = RunCli(dir.path(), "record --input in.wav --station-dir st --start-time " +
                                        std::string(c.start) + kFixed);
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path st = dir.path() / "st";
  const auto oldNames = TableNames(st / (std::string(c.oldMonth) + ".evt"));
  const auto newNames = TableNames(st / (std::string(c.newMonth) + ".evt"));
  ASSERT_EQ(oldNames.size(), 2u);
  ASSERT_EQ(newNames.size(), 2u);
  for (const auto& name : newNames) EXPECT_EQ(name.rfind(c.newMonthPrefix, 0), 0u) << name;
  for (const auto& name : oldNames) EXPECT_NE(name.rfind(c.newMonthPrefix, 0), 0u) << name;
  EXPECT_EQ(WavNames(st / c.oldMonth), std::set<std::string>(oldNames.begin(), oldNames.end()));
  EXPECT_EQ(WavNames(st / c.newMonth), std::set<std::string>(newNames.begin(), newNames.end()));
  std::vector<std::string> all = oldNames;
  all.insert(all.end(), newNames.begin(), newNames.end());
  EXPECT_EQ(PrintedNames(r.out), all);
  // The station's history says when the new table began (code page 1251).
  const std::string history = ReadFileBytes(st / "Skyecholog.hst");
  EXPECT_NE(history.find(std::string(c.newMonth) + ".evt"), std::string::npos) << history;
  EXPECT_NE(history.find("\xcd\xee\xe2\xfb\xe9 \xec\xe5\xf1\xff\xf6 - "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    MonthEnds, StationRollover,
    ::testing::Values(MonthCase{"2026-11-30T23:59:30Z", "2026-11", "2026-12", "1_12_2026_"},
                      MonthCase{"2026-12-31T23:59:30Z", "2026-12", "2027-01", "1_1_2027_"}));

TEST(Station, ARestartInTheMonthAppendsAndNeverRepeatsAName) {
  test::TempFolder dir("sky_station_restart");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(20, {2, 8, 14}));
  // The same minute twice: the second run's names go on from the table's last ordinal.
  const std::string args =
      "record --input in.wav --station-dir st --start-time 2026-12-15T10:00:00Z" + kFixed;
  ASSERT_EQ(RunCli(dir.path(), args).status, 0);
  const auto again = RunCli(dir.path(), args);
  ASSERT_EQ(again.status, 0) << again.err;
  const auto names = TableNames(dir.path() / "st" / "2026-12.evt");
  ASSERT_EQ(names.size(), 6u);
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), 6u);
  EXPECT_EQ(WavNames(dir.path() / "st" / "2026-12"), unique);
  EXPECT_EQ(PrintedNames(again.out), std::vector<std::string>(names.begin() + 3, names.end()));
}

TEST(Station, EventsAreListedWithoutFilesWhileTheDiskIsBelowTheMinimum) {
  test::TempFolder dir("sky_station_guard");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(20, {2, 8, 14}));
  // More free space than any disk has: the guard holds back every file.
  const auto r = RunCli(dir.path(),
                        "record --input in.wav --station-dir st --min-free "
                        "1099511627776 --start-time 2026-12-15T10:00:00Z" +
                            kFixed);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("3 events were listed without their audio files"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out,
            "1\t15_12_2026_10-0_0\t 0.20\t\n2\t15_12_2026_10-0_1\t 0.20\t\n"
            "3\t15_12_2026_10-0_2\t 0.20\t\n");
  EXPECT_EQ(TableNames(dir.path() / "st" / "2026-12.evt").size(), 3u);
  EXPECT_TRUE(WavNames(dir.path() / "st" / "2026-12").empty());
  // One line when saving stopped, none for the events after it.
  const std::string history = ReadFileBytes(dir.path() / "st" / "Skyecholog.hst");
  const std::string stopped = "\xc0\xf3\xe4\xe8\xee \xf4\xe0\xe9\xeb\xfb \xed\xe5 ";
  ASSERT_NE(history.find(stopped), std::string::npos) << history;
  EXPECT_EQ(history.find(stopped), history.rfind(stopped));

  // Without the station the guard is off unless asked for.
  const auto plain = RunCli(dir.path(), "record --input in.wav --table t.evt" + kFixed);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(WavNames(dir.path() / "t").size(), 3u);
}

TEST(Station, OptionsThatCannotWorkAreRefused) {
  test::TempFolder dir("sky_station_args");
  for (const char* args :
       {"record --input x.wav --station-dir st --table t.evt",
        "record --input x.wav --min-free lots", "record --input x.wav --min-free -1",
        "record --input x.wav --metrics"}) {
    const auto r = RunCli(dir.path(), args);
    EXPECT_EQ(r.status, 2) << args;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Station, TheMetricsFileIsAlwaysWholeAndTellsTheRecording) {
  test::TempFolder dir("sky_station_metrics");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(6, {1, 4}));
  const fs::path metrics = dir.path() / "station.prom";
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // Paced at its own rate, so that the file is read while it is rewritten.
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::string broken;
  std::thread reader([&] {
    while (!done.load()) {
      const std::string text = ReadFileBytes(metrics);
      if (!text.empty()) {
        ++reads;
        if (const auto read = test::ReadPromText(text); !read.ok() && broken.empty()) {
          broken = read.error + "\n" + text;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const auto r = RunCli(dir.path(),
                        "record --input in.wav --realtime --table t.evt --metrics "
                        "station.prom --start-time 2026-12-15T10:20:00Z" +
                            kFixed);
  done.store(true);
  reader.join();
  const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(broken.empty()) << broken;
  EXPECT_GT(reads.load(), 0);

  const auto text = test::ReadPromText(ReadFileBytes(metrics));
  ASSERT_TRUE(text.ok()) << text.error;
  auto value = [&](const std::string& name) {
    EXPECT_EQ(text.families.count(name), 1u) << name;
    return text.families.count(name) ? text.families.at(name).samples.at(0).value : -1.0;
  };
  EXPECT_EQ(value("skyecholog_events_total"), 2);
  EXPECT_EQ(value("skyecholog_events_current_hour"), 2);
  EXPECT_EQ(value("skyecholog_audio_lost_seconds_total"), 0);
  EXPECT_EQ(value("skyecholog_trigger_level"), 20);
  // The bursts reach 60 on the magnitude scale.
  EXPECT_GE(value("skyecholog_input_peak_level"), 50);
  EXPECT_LE(value("skyecholog_input_peak_level"), 128);
  EXPECT_GT(value("skyecholog_free_bytes"), 0);
  EXPECT_EQ(value("skyecholog_last_event_timestamp_seconds"), 1797328800 + 20 * 60);
  EXPECT_GE(value("skyecholog_start_time_seconds"), before);
  EXPECT_LE(value("skyecholog_start_time_seconds"), after);
  const auto& files = text.families.at("skyecholog_files_not_written_total").samples;
  ASSERT_EQ(files.size(), 2u);
  for (const auto& sample : files) EXPECT_EQ(sample.value, 0) << sample.labels.at("reason");
  // Nothing but the metrics file is left beside it.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".prom."), std::string::npos);
  }
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

TEST(Station, ExportWritesAColorgrammeBesideTheRmobFilesOfEachMonth) {
  test::TempFolder dir("sky_station_colorgramme");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(60, {5, 40}));
  ASSERT_EQ(RunCli(dir.path(),
                   "record --input in.wav --station-dir st --start-time "
                   "2026-12-31T23:59:30Z" +
                       kFixed)
                .status,
            0);
  for (const char* month : {"2026-12", "2027-01"}) {
    const auto r = RunCli(dir.path(), "export --colorgramme --rmob-txt st/" + std::string(month) +
                                          ".evt --observer Ivanov_A");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  for (const char* name : {"Ivanov_A_122026.png", "Ivanov_A_012027.png"}) {
    const std::string png = ReadFileBytes(dir.path() / "st" / name);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // 31 days of 20 pixels and the title, labels and legend: larger than the grid alone.
    EXPECT_GT(BigEndian32(png, 16), 24u * 20);
    EXPECT_GT(BigEndian32(png, 20), 31u * 20);
  }
  const auto noObserver = RunCli(dir.path(), "export --colorgramme st/2026-12.evt");
  EXPECT_EQ(noObserver.status, 1);
  EXPECT_NE(noObserver.err.find("--colorgramme needs an observer name"), std::string::npos)
      << noObserver.err;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The new month's table cannot be entered: its events stay out of the old month's table and
// folder. A damaged table is set aside (every byte kept) and the month begun afresh; a month
// whose folder cannot be made holds its events and writes them beside its table at the end.
// Either way the problem is said once, in the history too, and the run exits 1.
TEST(Station, ANewMonthThatCannotBeEnteredKeepsItsEventsOutOfTheOldMonth) {
  const std::string damaged("\x05\x00\x00\x00\x02 1", 7);  // ends inside a record
  for (const bool folderIsAFile : {true, false}) {
    SCOPED_TRACE(folderIsAFile ? "the month's folder cannot be made" : "a damaged table");
    test::TempFolder dir("sky_station_blocked_month");
    test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(60, {5, 20, 40, 50}));
    const fs::path st = dir.path() / "st";
    fs::create_directories(st);
    if (folderIsAFile) {
      test::WriteFileBytes(st / "2026-12", "not a folder");
    } else {
      test::WriteFileBytes(st / "2026-12.evt", damaged);
    }
    const auto r = RunCli(dir.path(),
                          "record --input in.wav --station-dir st --start-time "
                          "2026-11-30T23:59:30Z" +
                              kFixed);
    EXPECT_EQ(r.status, 1) << r.err;
    const auto november = TableNames(st / "2026-11.evt");
    ASSERT_EQ(november.size(), 2u) << r.err;
    for (const auto& name : november) EXPECT_EQ(name.rfind("30_11_2026_", 0), 0u) << name;
    EXPECT_EQ(WavNames(st / "2026-11"), std::set<std::string>(november.begin(), november.end()));
    const std::string history = ReadFileBytes(st / "Skyecholog.hst");
    EXPECT_GE(Occurrences(history, "\xce\xf8\xe8\xe1\xea\xe0 \xf2\xe0\xe1\xeb\xe8\xf6\xfb - "), 1u)
        << history;
    std::vector<std::string> december;
    if (folderIsAFile) {
      EXPECT_EQ(Occurrences(r.err, "2026-12.evt cannot be entered"), 1u) << r.err;
      EXPECT_EQ(Occurrences(history, "2026-12.evt cannot be entered"), 1u) << history;
      december = TableNames(st / "2026-12.evt.held");
      EXPECT_EQ(ReadFileBytes(st / "2026-12"), "not a folder");
    } else {
      EXPECT_EQ(ReadFileBytes(st / "2026-12.evt.damaged"), damaged);
      EXPECT_EQ(Occurrences(r.err, "2026-12.evt.damaged"), 1u) << r.err;
      EXPECT_EQ(Occurrences(history, "2026-12.evt.damaged"), 1u) << history;
      december = TableNames(st / "2026-12.evt");
      EXPECT_EQ(WavNames(st / "2026-12"), std::set<std::string>(december.begin(), december.end()));
    }
    ASSERT_EQ(december.size(), 2u) << r.err;
    for (const auto& name : december) EXPECT_EQ(name.rfind("1_12_2026_", 0), 0u) << name;
  }
}

// What a killed station leaves for its next start to remove: an unfinished event file in an
// earlier month's folder (the next start being in a new month) and the metrics file's temporary.
// Files of other names stay.
TEST(Station, TheNextStartRemovesEveryLeftoverOfItsOwnInEveryMonth) {
  test::TempFolder dir("sky_station_leftovers");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(6, {1}));
  const fs::path st = dir.path() / "st";
  fs::create_directories(st / "2026-11");
  const std::vector<fs::path> leftovers = {
      st / "2026-11" / ".skyecholog-event-12.part",
      st / "2026-11.evt.skyecholog-save-0123456789abcdef",
      // Announcements of a kill that named no file.
      st / "2026-11.evt.skyecholog-naming",
      dir.path() / "station.prom.skyecholog-save-fedcba9876543210"};
  const std::vector<fs::path> others = {st / "2026-11" / "notes.txt",
                                        dir.path() / "other.prom.skyecholog-save-0123456789abcdef"};
  for (const auto& file : leftovers) test::WriteFileBytes(file, "left by a kill");
  for (const auto& file : others) test::WriteFileBytes(file, "someone's");
  const auto r = RunCli(dir.path(),
                        "record --input in.wav --station-dir st --metrics station.prom "
                        "--start-time 2026-12-15T10:00:00Z" +
                            kFixed);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
  for (const auto& file : others) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(TableNames(st / "2026-12.evt").size(), 1u);
}

}  // namespace
}  // namespace sky
