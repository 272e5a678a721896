// The journal of the tone detector's lines: what a killed recorder journalled reaches the echoes
// file once, cut down to the events of its table; a line cut short by the kill is left out.
#include "eventlog/echo_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventlog/echo_log.h"
#include "eventlog/event_table.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = std::string(kEchoFileHeader) + "\n";
const std::string kFirst = "5_3_2026_7-9_0,2026-03-05T07:09:01.437Z,0.418,27.3,8.1,underdense,1";
const std::string kSecond = "5_3_2026_7-9_1,2026-03-05T07:09:20.001Z,1.200,30.0,-3.0,overdense,1";
const std::string kRejected = ",2026-03-05T07:09:12.133Z,0.302,16.0,0.0,lightning,0";

TEST(EchoJournal, SettlingGivesTheFileEachLineOnceForTheEventsOfItsTable) {
  struct Case {
    const char* what;
    std::string file;     // the echoes file before, empty for none
    std::string journal;  // the journal's bytes
    std::vector<std::string> rows;
    std::string settled;  // the echoes file after
  };
  const Case cases[] = {
      {"no file yet",
       "",
       kFirst + "\n" + kRejected + "\n",
       {"5_3_2026_7-9_0"},
       kHeader + kFirst + "\n" + kRejected + "\n"},
      {"killed after the file took the lines, before the journal went",
       kHeader + kFirst + "\n",
       kFirst + "\n" + kSecond + "\n",
       {"5_3_2026_7-9_0", "5_3_2026_7-9_1"},
       kHeader + kFirst + "\n" + kSecond + "\n"},
      {"a line whose row never reached the table",
       "",
       kFirst + "\n" + kSecond + "\n",
       {"5_3_2026_7-9_0"},
       kHeader + kFirst + "\n"},
      {"a line cut short by the kill",
       kHeader,
       kFirst + "\n" + kSecond.substr(0, 20),
       {"5_3_2026_7-9_0", "5_3_2026_7-9_1"},
       kHeader + kFirst + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempFolder dir("sky_echo_journal");
    const fs::path table = dir / "obs.evt";
    if (!c.file.empty()) test::WriteFileBytes(dir / "obs.echoes.csv", c.file);
    test::WriteFileBytes(EchoJournalPath(table), c.journal);
    EventTable rows;
    for (const std::string& name : c.rows) rows.AppendEventRow(name, " 1.00", std::nullopt);
    std::string error;
    ASSERT_TRUE(SettleEchoJournal(table, rows, &error)) << error;
    EXPECT_EQ(test::ReadFileBytes(dir / "obs.echoes.csv"), c.settled);
    EXPECT_FALSE(fs::exists(EchoJournalPath(table)));
  }
}

TEST(EchoJournal, EachLineAddedIsOnTheDiskUntilTheEchoesFileIsWritten) {
  const test::TempFolder dir("sky_echo_journal");
  const fs::path table = dir / "obs.evt";
  EchoLog log;
  log.Add(table, {"5_3_2026_7-9_0", {2026, 3, 5, 7, 9, 1, 437}, 0.418, 27.3, 8.1, "underdense"});
  EXPECT_EQ(test::ReadFileBytes(EchoJournalPath(table)), kFirst + "\n");
  EXPECT_FALSE(fs::exists(dir / "obs.echoes.csv"));
  ASSERT_TRUE(log.WriteFor(table));
  EXPECT_EQ(test::ReadFileBytes(dir / "obs.echoes.csv"), kHeader + kFirst + "\n");
  EXPECT_FALSE(fs::exists(EchoJournalPath(table)));
  // A recorder that keeps its lines in memory only leaves no journal.
  EchoLog window(/*journalLines=*/false);
  window.Add(table, {"5_3_2026_7-9_1", {2026, 3, 5, 7, 9, 20, 1}, 1.2, 30, -3, "overdense"});
  EXPECT_FALSE(fs::exists(EchoJournalPath(table)));
}

TEST(EchoJournal, ALongJournalIsReadWholeLineByLineAcrossItsPieces) {
  // Over a MiB, so that the reading goes on in a second piece with a line cut between them.
  const test::TempFolder dir("sky_echo_journal");
  const fs::path table = dir / "obs.evt";
  std::vector<std::string> written;
  std::string text;
  for (int i = 0; text.size() < (3u << 20) / 2; ++i) {
    written.push_back("1_1_2027_0-0_" + std::to_string(i) + ",2027-01-01T00:00:00.000Z," +
                      std::string(static_cast<size_t>(i % 97), '7') + ",1.0,0.0,underdense,1");
    text += written.back() + "\n";
  }
  test::WriteFileBytes(EchoJournalPath(table), text + "1_1_2027_0-0_cut,2027");
  std::vector<std::string> read;
  ASSERT_TRUE(ReadEchoJournal(table, read));
  EXPECT_EQ(read, written);
  // The echoes file written from it holds each whole line once, after the header.
  EchoLog log;
  ASSERT_TRUE(log.WriteFor(table));
  EXPECT_EQ(test::ReadFileBytes(dir / "obs.echoes.csv"), kHeader + text);
}

TEST(EchoJournal, AJournallingLogWritesItsJournalledLinesForATableToo) {
  const test::TempFolder dir("sky_echo_journal");
  const fs::path table = dir / "obs.evt";
  EchoLog log;
  log.Add(table, {"5_3_2026_7-9_0", {2026, 3, 5, 7, 9, 1, 437}, 0.418, 27.3, 8.1, "underdense"});
  log.Add(table, {"", {2026, 3, 5, 7, 9, 12, 133}, 0.302, 16, 0, "lightning", false});
  log.Add(table, {"5_3_2026_7-9_1", {2026, 3, 5, 7, 9, 20, 1}, 1.2, 30, -3, "overdense"});
  EventTable rows;
  rows.AppendEventRow("5_3_2026_7-9_1", " 1.20", std::nullopt);
  std::string error;
  ASSERT_TRUE(log.WriteForTable(rows, table, table, /*fromFile=*/true, &error)) << error;
  EXPECT_EQ(test::ReadFileBytes(dir / "obs.echoes.csv"),
            kHeader + kRejected + "\n" + kSecond + "\n");
  EXPECT_FALSE(fs::exists(EchoJournalPath(table)));
}

}  // namespace
}  // namespace sky
