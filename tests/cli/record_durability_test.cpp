// The order of record's durability steps, seen through a preloaded shim that logs every sync,
// rename and link of the real program: each event file is synced after it took its name, then
// its folder, then the journals that name it, and all of that before the table that names the
// files is renamed into place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "eventlog/naming_journal.h"
#include "eventlog/row_journal.h"
#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

struct Logged {
  std::string call;  // sync, rename or link
  fs::path path, to;
};

std::vector<Logged> ReadLog(const fs::path& file) {
  std::vector<Logged> steps;
  std::istringstream lines(test::ReadFileBytes(file));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Logged step;
    std::string path, to;
    words >> step.call >> path >> to;
    step.path = fs::weakly_canonical(path);
    if (!to.empty()) step.to = fs::weakly_canonical(to);
    steps.push_back(step);
  }
  return steps;
}

// The index of the first step at or after from that matches, or steps.size().
template <typename Match>
size_t Find(const std::vector<Logged>& steps, size_t from, Match match) {
  for (size_t i = from; i < steps.size(); ++i) {
    if (match(steps[i])) return i;
  }
  return steps.size();
}

TEST(RecordDurability, EveryEventFileAndJournalIsSyncedBeforeTheTableThatNamesThem) {
  test::TempFolder dir("sky_record_durability");
  constexpr int kRate = 11025;
  std::vector<GeneratedBurst> bursts;
  for (uint64_t i = 0; i < 5; ++i) bursts.push_back({(2 + 3 * i) * kRate, kRate / 2, 60, 1000});
  test::WriteWav8(dir / "in.wav", kRate, GenerateBursts(kRate, 18 * kRate, bursts));
  const fs::path log = dir / "sync.log";
  std::string preload = SKYECHOLOG_SYNC_LOG_PRELOAD;
  if (const char* other = std::getenv("LD_PRELOAD")) preload += std::string(":") + other;
  const char* asan = std::getenv("ASAN_OPTIONS");
  test::ChildProcess recorder(
      SKYECHOLOG_CLI,
      {"record", "--input", "in.wav", "--table", "t.evt", "--start-time", "2026-12-14T21:59:00Z",
       "--rate", std::to_string(kRate), "--auto-level", "off", "--trigger-level", "20",
       "--stop-after", "1", "--filter", "none", "--pulse-filter", "off"},
      dir.path(), {},
      {"LD_PRELOAD=" + preload, "SKY_SYNC_LOG=" + log.string(),
       std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
  ASSERT_EQ(recorder.Wait(), 0);

  const std::vector<Logged> steps = ReadLog(log);
  const fs::path base = fs::canonical(dir.path());
  const fs::path table = base / "t.evt";
  const fs::path audio = base / "t";
  const size_t tableRenamed =
      Find(steps, 0, [&](const Logged& s) { return s.call == "rename" && s.to == table; });
  ASSERT_LT(tableRenamed, steps.size()) << "the table was never renamed into place";

  // Each file named, then synced, before the table; the last of those syncs before the folder's.
  size_t lastFileSync = 0;
  int files = 0;
  for (size_t i = 0; i < tableRenamed; ++i) {
    if (steps[i].call != "link" || steps[i].to.parent_path() != audio) continue;
    ++files;
    const fs::path wav = steps[i].to;
    const size_t synced =
        Find(steps, i, [&](const Logged& s) { return s.call == "sync" && s.path == wav; });
    EXPECT_LT(synced, tableRenamed) << wav << " was not synced before the table was written";
    lastFileSync = std::max(lastFileSync, synced);
  }
  EXPECT_EQ(files, 5) << "the recording must give its five events";
  const size_t folderSynced = Find(
      steps, lastFileSync, [&](const Logged& s) { return s.call == "sync" && s.path == audio; });
  EXPECT_LT(folderSynced, tableRenamed) << "the audio folder was not synced after its files";
  for (const fs::path& journal : {RowJournalPath(table), NamingJournalPath(table)}) {
    const size_t synced = Find(steps, folderSynced, [&](const Logged& s) {
      return s.call == "sync" && s.path == journal;
    });
    EXPECT_LT(synced, tableRenamed)
        << journal << " was not synced after the files, before the table";
  }
}

}  // namespace
}  // namespace sky
