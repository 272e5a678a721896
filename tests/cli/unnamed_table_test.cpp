// The unnamed table noname.evt is shared by every front end started in one folder: `record`
// without --table never replaces a noname.evt that another program wrote while it recorded; its
// rows wait in the journal, and the next recording takes them in beside the other program's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "eventlog/row_journal.h"
#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/recorded_files.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;

TEST(UnnamedTable, ANonameEvtWrittenByAnotherProgramIsNeverReplaced) {
  test::TempFolder dir("sky_unnamed_shared");
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const std::vector<std::string> args = {"record",
                                         "--input",
                                         "-",
                                         "--rate",
                                         "11025",
                                         "--auto-level",
                                         "off",
                                         "--trigger-level",
                                         "20",
                                         "--stop-after",
                                         "1",
                                         "--filter",
                                         "none",
                                         "--pulse-filter",
                                         "off",
                                         "--start-time",
                                         "2026-12-15T10:00:00Z"};
  test::ChildProcess cli(SKYECHOLOG_CLI, args, dir.path(), {in[0], out[1], -1, {}});
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_TRUE(cli.Started());
  const auto event = GenerateBursts(kRate, 3 * kRate, {{100, kRate / 5, 60, 1000}});
  ASSERT_EQ(::write(in[1], event.data(), event.size()), ssize_t(event.size()));
  // The row is printed once it is in the table (and in the journal).
  pollfd wait{out[0], POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 60'000), 1);
  // Meanwhile a window in the same folder saved its unnamed table.
  const auto theirs = test::RowsNamed({"5_3_2004_7-12_0", "5_3_2004_7-13_0", "5_3_2004_7-14_0"});
  test::WriteFileBytes(dir / "noname.evt", test::TableFileBytes(theirs));
  ::close(in[1]);
  EXPECT_EQ(cli.Wait(), 1);
  ::close(out[0]);
  EXPECT_EQ(test::TableNames(dir / "noname.evt"),
            (std::vector<std::string>{"5_3_2004_7-12_0", "5_3_2004_7-13_0", "5_3_2004_7-14_0"}));
  std::vector<EventRow> journalled;
  ASSERT_TRUE(ReadRowJournal(RowJournalPath(dir / "noname.evt"), journalled));
  ASSERT_EQ(journalled.size(), 1u);
  EXPECT_EQ(journalled[0][kNameColumn], "15_12_2026_10-0_0");

  // The next recording without --table opens their table and takes its own row back into it.
  test::WriteWav8(dir / "quiet.wav", kRate, std::vector<uint8_t>(2 * kRate, 128));
  const auto next = test::RunCli(dir.path(), "record --input quiet.wav");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("taken back"), std::string::npos) << next.err;
  EXPECT_EQ(test::TableNames(dir / "noname.evt"),
            (std::vector<std::string>{"5_3_2004_7-12_0", "5_3_2004_7-13_0", "5_3_2004_7-14_0",
                                      "15_12_2026_10-0_0"}));
  EXPECT_FALSE(fs::exists(RowJournalPath(dir / "noname.evt")));
}

}  // namespace
}  // namespace sky
