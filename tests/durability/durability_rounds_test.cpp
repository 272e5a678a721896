// A recording's event files and its journal lines go to the disk in rounds: nothing is synced
// between two rounds, a round comes at most an interval after what waits for it, syncs the files
// and their folder before the journals, and a write of the table runs one first, so that the
// table never names a file that is not on the disk.
#include "common/durability_rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/record_table_writer.h"
#include "durability/sync_steps.h"
#include "eventlog/echo_journal.h"
#include "eventlog/event_log.h"
#include "eventlog/naming_journal.h"
#include "eventlog/row_journal.h"
#include "eventlog/table_file.h"
#include "recording/event_file_system.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::Step;
using test::StepNoting;
using Time = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

// A recording's files beside the table obs.evt, and the rounds of their syncs on a clock that the
// test moves.
struct Recording {
  test::TempFolder dir{"sky_rounds"};
  fs::path table = dir / "obs.evt";
  fs::path audio = dir / "obs";
  Time now{};
  DurabilityRounds rounds{milliseconds(1000), [this] { return now; }};
  EventLog log{dir.path()};
  std::unique_ptr<RowJournal> rows;
  NamingJournal naming{&rounds};
  StdEventFileSystem files{&rounds};

  Recording() {
    // A table of one earlier event (an empty one is not a table file).
    EventTable earlier;
    earlier.AppendEventRow("30_11_2026_23-0_0", " 0.40", std::nullopt);
    if (!WriteTable(earlier, table)) throw std::runtime_error("no table");
    fs::create_directory(audio);
    const OpenResult opened = log.OpenTable(table);
    if (!opened.ok)
      throw std::runtime_error("table not opened: " + opened.load.message.text +
                               opened.load.systemReason);
    rows = RowJournal::Open(log.Table(), table, {}, nullptr, &rounds);
    if (!rows) throw std::runtime_error("no journal");
  }

  // One event as the recorder saves it: the file written, announced, named; its row and its
  // echo line appended. Gives the file's name.
  fs::path Event(int minute) {
    const std::string base = "1_12_2026_0-" + std::to_string(minute);
    const fs::path part = audio / (base + ".part");
    auto file = files.CreateNew(part);
    const std::vector<uint8_t> bytes(1000 + static_cast<size_t>(minute), 0x80);
    if (!file || !file->Append(bytes.data(), bytes.size()) || !file->Sync() || !file->Close()) {
      throw std::runtime_error("event file not written");
    }
    naming.Announce(table, part, base, 0, " 0.35");
    const fs::path wav = audio / (base + "_0.wav");
    if (files.Publish(part, wav) != PublishResult::kDone) throw std::runtime_error("not named");
    log.Table().AppendEventRow(base + "_0", " 0.35", std::nullopt);
    naming.Settle();
    AppendEchoJournal(table, base + "_0,2026-12-01T00:00:00.000Z,0.350,20.0,1.0,underdense,1",
                      nullptr, &rounds);
    return wav;
  }
};

fs::path Canonical(const fs::path& p) { return fs::weakly_canonical(p); }

// The files of one round's syncs, checked in their order: every event file before the audio
// folder, and that before every journal.
struct Round {
  std::vector<fs::path> files, journals;
  bool folderSynced = false;
};

using Sizes = std::map<fs::path, off_t>;

// The journals' sizes now.
Sizes JournalSizes(const Recording& r) {
  Sizes sizes;
  for (const fs::path& j :
       {RowJournalPath(r.table), NamingJournalPath(r.table), EchoJournalPath(r.table)}) {
    std::error_code ec;
    const auto size = fs::file_size(j, ec);
    if (!ec) sizes[Canonical(j)] = static_cast<off_t>(size);
  }
  return sizes;
}

// sizes: the journals' sizes when the round began.
Round CheckRound(const std::vector<Step>& steps, const Recording& r, const Sizes& sizes) {
  Round round;
  const fs::path audio = Canonical(r.audio);
  for (const Step& s : steps) {
    EXPECT_EQ(s.call, "sync") << "a round only syncs: " << s.path;
    const fs::path p = Canonical(s.path);
    if (s.folder) {
      if (p == audio) round.folderSynced = true;
    } else if (p.parent_path() == audio) {
      EXPECT_FALSE(round.folderSynced) << p << " was synced after its folder";
      EXPECT_TRUE(round.journals.empty()) << p << " was synced after a journal";
      round.files.push_back(p);
    } else {
      EXPECT_TRUE(round.folderSynced) << p << " was synced before the audio folder";
      const auto size = sizes.find(p);
      EXPECT_TRUE(size != sizes.end() && s.size == size->second) << p << ": not all of it synced";
      round.journals.push_back(p);
    }
  }
  // The files are synced on several threads at once, in any order.
  std::sort(round.files.begin(), round.files.end());
  std::sort(round.journals.begin(), round.journals.end());
  return round;
}

TEST(DurabilityRounds, EventsOverASpanAreSyncedInRoundsAtMostAnIntervalApartNotOnePerEvent) {
  Recording r;
  std::vector<fs::path> journals = {Canonical(RowJournalPath(r.table)),
                                    Canonical(NamingJournalPath(r.table)),
                                    Canonical(EchoJournalPath(r.table))};
  std::sort(journals.begin(), journals.end());
  std::vector<fs::path> waiting;  // event files not yet synced
  int rounds = 0;
  // Ten events 250 ms apart, the rounds asked after each as the recorder asks after each buffer.
  for (int i = 0; i < 10; ++i) {
    r.now = Time{} + milliseconds(250 * i);
    std::vector<Step> steps;
    {
      const StepNoting noting(steps);
      waiting.push_back(Canonical(r.Event(i)));
    }
    // Its steps are its file's name alone.
    for (const Step& s : steps) {
      EXPECT_EQ(s.call, "link") << "event " << i << ": " << s.call << " of " << s.path
                                << " outside a round";
    }
    steps.clear();
    const Sizes sizes = JournalSizes(r);
    {
      const StepNoting noting(steps);
      r.rounds.RoundIfDue();
    }
    // Due at 1 s and at 2 s: a second after the recording's start and after the last round.
    const bool due = i == 4 || i == 8;
    if (!due) {
      EXPECT_TRUE(steps.empty()) << "a round at " << 250 * i << " ms";
      continue;
    }
    ++rounds;
    SCOPED_TRACE("the round at " + std::to_string(250 * i) + " ms");
    const Round round = CheckRound(steps, r, sizes);
    std::sort(waiting.begin(), waiting.end());
    EXPECT_EQ(round.files, waiting) << "every file named since the last round, each once";
    EXPECT_TRUE(round.folderSynced);
    EXPECT_EQ(round.journals, journals) << "each journal once in a round";
    waiting.clear();
  }
  EXPECT_EQ(rounds, 2);

  // The end of the recording: the last event's file and lines go too.
  std::vector<Step> steps;
  const Sizes sizes = JournalSizes(r);
  {
    const StepNoting noting(steps);
    EXPECT_TRUE(r.rounds.RoundNow());
  }
  const Round last = CheckRound(steps, r, sizes);
  std::sort(waiting.begin(), waiting.end());
  EXPECT_EQ(last.files, waiting);
  EXPECT_EQ(last.journals, journals);
}

TEST(DurabilityRounds, TheTableIsWrittenOnlyAfterEveryFileAndLineWaitingIsSynced) {
  Recording r;
  std::vector<fs::path> named;
  for (int i = 0; i < 3; ++i) named.push_back(Canonical(r.Event(i)));
  LockedSyncCall sync;
  std::unique_lock<std::mutex>* held = nullptr;
  RecordTableWriter writer(
      r.log, sync, held, [&r] { return r.rows.get(); }, &r.rounds);
  std::vector<Step> steps;
  const Sizes sizes = JournalSizes(r);
  {
    const StepNoting noting(steps);
    ASSERT_TRUE(writer.WriteCurrentTable()) << writer.LastError();
  }
  // The steps up to the table's rename are the round's, then the table's own sync.
  const fs::path table = Canonical(r.table);
  const auto renamed = std::find_if(steps.begin(), steps.end(), [&](const Step& s) {
    return s.call == "rename" && Canonical(s.to) == table;
  });
  ASSERT_NE(renamed, steps.end()) << "the table was not written";
  std::vector<Step> before(steps.begin(), renamed);
  ASSERT_FALSE(before.empty());
  before.pop_back();  // the table's temporary file
  const Round round = CheckRound(before, r, sizes);
  std::sort(named.begin(), named.end());
  EXPECT_EQ(round.files, named);
  EXPECT_TRUE(round.folderSynced);
  EXPECT_NE(
      std::find(round.journals.begin(), round.journals.end(), Canonical(RowJournalPath(r.table))),
      round.journals.end());
}

TEST(DurabilityRounds, ASyncThatFailsIsToldWithItsPathAndTheRoundSaysSo) {
  Recording r;
  std::vector<std::pair<std::string, int>> told;
  r.rounds.OnSyncFailed(
      [&](const std::string& path, int error) { told.emplace_back(path, error); });
  const fs::path wav = r.Event(0);
  {
    const test::FailingSync failing(RowJournalPath(r.table), EIO);
    EXPECT_FALSE(r.rounds.RoundNow());
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(fs::weakly_canonical(told[0].first), Canonical(RowJournalPath(r.table)));
  EXPECT_EQ(told[0].second, EIO);
  // The next event's round, with the disk well again, says nothing.
  r.Event(1);
  EXPECT_TRUE(r.rounds.RoundNow());
  EXPECT_EQ(told.size(), 1u);
  EXPECT_TRUE(fs::exists(wav));
}

}  // namespace
}  // namespace sky
