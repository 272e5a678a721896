// skyecholog-cli record with the tone detector: the same events from a file and from standard
// input, one event file per echo holding the second before it, and options checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "eventlog/echo_journal.h"
#include "eventlog/row_journal.h"
#include "support/echo_audio.h"
#include "support/files.h"
#include "support/process.h"
#include "support/recorded_files.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCli;

constexpr int kRate = test::kEchoRate;

struct PlacedEcho {
  double start, amplitude, decay, doppler;
};
const PlacedEcho kEchoes[] = {{6.0, 4, 0.1, 10}, {14.2, 2, 0.3, -15}, {15.2, 6, 0.08, 3}};

std::vector<uint8_t> EchoRecording() {
  test::EchoAudio audio(25, 9);
  audio.Noise();
  for (const auto& e : kEchoes) audio.Echo(e.start, e.amplitude, e.decay, e.doppler);
  for (double t : {20.0, 20.05, 20.2}) audio.Click(t, 40);
  return audio.Bytes();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    lines.push_back(text.substr(from, at - from));
  }
  return lines;
}

TEST(ToneRecord, FileAndStandardInputGiveTheSameEventsEachWithItsSecondBefore) {
  test::TempFolder dir("sky_tone_record");
  const std::vector<uint8_t> samples = EchoRecording();
  test::WriteWav8(dir.path() / "in.wav", kRate, samples);
  {
    std::ofstream raw(dir.path() / "in.raw", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
  }
  const std::string options =
      " --detector tone --tone 1000 --start-time 2026-03-04T05:06:00Z --settings none.ini";
  const auto file = RunCli(dir.path(), "record --input in.wav --table file.evt" + options);
  ASSERT_EQ(file.status, 0) << file.err;
  const auto piped = RunCli(dir.path(), "record --input - --rate 11025 --table piped.evt" + options,
                            dir.path() / "in.raw");
  ASSERT_EQ(piped.status, 0) << piped.err;

  EXPECT_EQ(file.out, piped.out);
  EXPECT_EQ(ReadFileBytes(dir.path() / "file.evt"), ReadFileBytes(dir.path() / "piped.evt"));
  const std::vector<std::string> rows = Lines(file.out);
  ASSERT_EQ(rows.size(), std::size(kEchoes)) << file.out;
  const char* names[] = {"4_3_2026_5-6_0", "4_3_2026_5-6_1", "4_3_2026_5-6_2"};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_EQ(rows[i].substr(0, rows[i].find('\t', 2)), std::to_string(i + 1) + "\t" + names[i]);
    const std::string wav = ReadFileBytes(dir.path() / "file" / (std::string(names[i]) + ".wav"));
    EXPECT_EQ(wav, ReadFileBytes(dir.path() / "piped" / (std::string(names[i]) + ".wav")));
    ASSERT_GT(wav.size(), 44u + kRate);
    // The file is the recording's own samples from a second before the echo's start.
    const std::string body = wav.substr(44);
    const std::string all(samples.begin(), samples.end());
    const size_t at = all.find(body);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(static_cast<double>(at) / kRate, kEchoes[i].start - 1, 0.1);
    // The row's duration is the echo's, well short of the file's.
    const double duration = std::stod(rows[i].substr(rows[i].find('\t', rows[i].find('\t') + 1)));
    EXPECT_GT(duration, 0.1);
    EXPECT_LT(duration, 1.5);
    EXPECT_LT(duration, static_cast<double>(body.size()) / kRate - 1);
  }
}

TEST(ToneRecord, TheEchoesFileListsEachEventAndTheRejectedInterference) {
  test::TempFolder dir("sky_tone_echoes");
  test::WriteWav8(dir.path() / "in.wav", kRate, EchoRecording());
  const auto r = RunCli(dir.path(),
                        "record --input in.wav --table obs.evt --detector tone --tone 1000 "
                        "--start-time 2026-03-04T05:06:00Z --settings none.ini --metrics m.prom");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(ReadFileBytes(dir.path() / "obs.echoes.csv"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "name,start_utc,duration_s,peak_snr_db,doppler_hz,class,kept");
  std::vector<std::string> kept, rejected;
  for (size_t i = 1; i < lines.size(); ++i) {
    (lines[i].back() == '1' ? kept : rejected).push_back(lines[i]);
  }
  ASSERT_EQ(kept.size(), std::size(kEchoes));
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(kept[i]);
    // name, start to the millisecond, duration, SNR, Doppler, class, kept.
    EXPECT_EQ(kept[i].find("4_3_2026_5-6_" + std::to_string(i) + ",2026-03-04T05:06:"), 0u);
    const size_t startAt = kept[i].find(',') + 1;
    const double second = std::stod(kept[i].substr(startAt + 17, 6));
    EXPECT_NEAR(second, kEchoes[i].start, 0.1);
    std::vector<std::string> fields;
    for (size_t from = 0, at; from <= kept[i].size(); from = at + 1) {
      at = kept[i].find(',', from);
      if (at == std::string::npos) at = kept[i].size();
      fields.push_back(kept[i].substr(from, at - from));
    }
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_NEAR(std::stod(fields[4]), kEchoes[i].doppler, 1.5);
    // Echoes of a second or more count as overdense.
    EXPECT_TRUE(fields[5] == (std::stod(fields[2]) < 1 ? "underdense" : "overdense")) << fields[5];
  }
  // The clicks at 20 s: lightning, without a name.
  ASSERT_FALSE(rejected.empty());
  EXPECT_EQ(rejected[0].find(",2026-03-04T05:06:"), 0u) << rejected[0];
  EXPECT_NEAR(std::stod(rejected[0].substr(18, 6)), 20, 0.2) << rejected[0];
  EXPECT_NE(rejected[0].find(",lightning,0"), std::string::npos) << rejected[0];
  const std::string metrics = ReadFileBytes(dir.path() / "m.prom");
  EXPECT_NE(metrics.find("skyecholog_rejected_interference_total{class=\"lightning\"} " +
                         std::to_string(rejected.size())),
            std::string::npos)
      << metrics;

  // export writes the file again, elsewhere, for the events still in the table.
  fs::create_directory(dir.path() / "out");
  const auto e = RunCli(dir.path(), "export --echoes obs.evt --out out");
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "obs.echoes.csv"),
            ReadFileBytes(dir.path() / "obs.echoes.csv"));
  // A table recorded without the tone detector has none to export.
  test::WriteWav8(dir.path() / "loud.wav", kRate, EchoRecording());
  ASSERT_EQ(
      RunCli(dir.path(), "record --input loud.wav --table plain.evt --settings none.ini").status,
      0);
  EXPECT_FALSE(fs::exists(dir.path() / "plain.echoes.csv"));
  const auto none = RunCli(dir.path(), "export --echoes plain.evt --out out");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("not recorded with the tone detector"), std::string::npos) << none.err;
}

// The lines up to the last counted event's: those after it depend on where the recording ended.
std::vector<std::string> UpToLastEvent(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().back() != '1') lines.pop_back();
  return lines;
}

std::vector<std::string> KeptNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].back() == '1') names.push_back(lines[i].substr(0, lines[i].find(',')));
  }
  return names;
}

// A station killed after it counted its echoes (their rows and lines only journalled, no table
// or echoes file written yet): the next start, in the same month or a later one, writes the
// month's echoes file as a whole recording of the same audio writes it, a line for each row of
// its table and the rejected interference among them.
TEST(ToneRecord, AKilledStationsEchoesReachTheirMonthsFileAtTheNextStart) {
  // Four echoes, the last after a lightning train: its row comes after the lightning's line.
  test::EchoAudio audio(26, 11);
  audio.Noise().Echo(4, 4, 0.1, 10).Echo(9, 3, 0.2, -12).Echo(14, 5, 0.08, 4);
  for (double t : {17.0, 17.05, 17.2}) audio.Click(t, 40);
  audio.Echo(20, 4, 0.1, -6);
  const std::vector<uint8_t> samples = audio.Bytes();
  const std::string tone = " --detector tone --tone 1000 --settings none.ini";
  const struct {
    const char* what;
    const char* nextStart;
  } cases[] = {{"in the same month", "2026-12-20T08:00:00Z"},
               {"in the next month", "2027-01-03T08:00:00Z"}};
  std::signal(SIGPIPE, SIG_IGN);  // the child is killed while the test may write to it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir("sky_tone_killed");
    test::WriteWav8(dir.path() / "in.wav", kRate, samples);
    test::WriteWav8(dir.path() / "quiet.wav", kRate, std::vector<uint8_t>(2 * kRate, 128));
    const auto whole = RunCli(dir.path(),
                              "record --input in.wav --station-dir whole "
                              "--start-time 2026-12-15T10:00:00Z" +
                                  tone);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> expected =
        UpToLastEvent(Lines(ReadFileBytes(dir.path() / "whole" / "2026-12.echoes.csv")));
    ASSERT_EQ(KeptNames(expected).size(), 4u);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const std::string& line) {
      return line.find(",lightning,0") != std::string::npos;
    })) << "the lightning is not among the lines";

    const fs::path table = dir.path() / "st" / "2026-12.evt";
    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    {
      test::ChildProcess recorder(SKYECHOLOG_CLI,
                                  {"record", "--input", "-", "--rate", "11025", "--station-dir",
                                   "st", "--start-time", "2026-12-15T10:00:00Z", "--detector",
                                   "tone", "--tone", "1000", "--settings", "none.ini"},
                                  dir.path(), {in[0], -1, -1, {}});
      ::close(in[0]);
      ASSERT_TRUE(recorder.Started());
      ASSERT_EQ(::write(in[1], samples.data(), samples.size()), ssize_t(samples.size()));
      // The input stays open: the recorder waits for more until it is killed.
      std::vector<EventRow> rows;
      for (int i = 0; i < 600 && rows.size() < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(ReadRowJournal(RowJournalPath(table), rows));
      }
      ASSERT_EQ(rows.size(), 4u) << "the recorder did not journal its events in time";
      recorder.Signal(SIGKILL);
      EXPECT_EQ(recorder.Wait(), 128 + SIGKILL);
      ::close(in[1]);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "st" / "2026-12.echoes.csv"));

    const auto next = RunCli(dir.path(), std::string("record --input quiet.wav --station-dir st "
                                                     "--start-time ") +
                                             c.nextStart + tone);
    ASSERT_EQ(next.status, 0) << next.err;
    const std::vector<std::string> lines =
        Lines(ReadFileBytes(dir.path() / "st" / "2026-12.echoes.csv"));
    EXPECT_EQ(UpToLastEvent(lines), expected);
    EXPECT_EQ(KeptNames(lines), test::TableNames(table));
    EXPECT_FALSE(fs::exists(EchoJournalPath(table)));
    EXPECT_FALSE(fs::exists(RowJournalPath(table)));
  }
}

TEST(ToneRecord, TheSettingsFileChoosesTheToneDetectorInASectionOfItsOwn) {
  test::TempFolder dir("sky_tone_settings");
  test::WriteWav8(dir.path() / "in.wav", kRate, EchoRecording());
  {
    std::ofstream ini(dir.path() / "Skyecholog.ini", std::ios::binary);
    ini << "[Record_Options]\r\nTriggerLevel=20\r\n\r\n[Tone_Detector]\r\nDetector=tone\r\n"
           "Tone=1000\r\nThresholdDb=12\r\nDopplerHz=25\r\n";
  }
  const auto r = RunCli(dir.path(), "record --input in.wav --table t.evt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), std::size(kEchoes)) << r.out;
  // The command line wins over the file: a tone far from the carrier finds nothing.
  const auto away = RunCli(dir.path(), "record --input in.wav --table u.evt --tone 2000");
  ASSERT_EQ(away.status, 0) << away.err;
  EXPECT_EQ(away.out, "");
}

TEST(ToneRecord, OptionsOutsideTheirRangesAreRefusedAndChangeNothing) {
  test::TempFolder dir("sky_tone_bad");
  test::WriteWav8(dir.path() / "in.wav", kRate, EchoRecording());
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--detector level", "invalid value 'level' for --detector (expected amplitude or tone)"},
      {"--detector tone --tone 6000", "the tone 6000 Hz is outside 200..5112.5 Hz"},
      {"--detector tone --tone 100", "--tone"},
      {"--detector tone --tone-threshold 40", "--tone-threshold (expected 3..30 dB)"},
      {"--detector tone --doppler 1", "--doppler (expected 5..150 Hz)"},
      {"--detector tone --min-echo -1", "--min-echo"},
      {"--detector tone --tone abc", "--tone (expected a number)"},
  };
  for (const Case& c : cases) {
    const auto r = RunCli(dir.path(), std::string("record --input in.wav --table a.evt ") + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "a.evt"));
  EXPECT_FALSE(fs::exists(dir.path() / "a"));
}

}  // namespace
}  // namespace sky
