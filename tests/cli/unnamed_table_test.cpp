// The unnamed table noname.evt is shared by every front end started in one folder: `record`
// without --table never replaces a noname.evt that another program wrote while it recorded; its
// rows wait in the journal, and the next recording takes them in beside the other program's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "eventlog/row_journal.h"
#include "support/files.h"
#include "support/piped_recorder.h"
#include "support/process.h"
#include "support/recorded_files.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

TEST(UnnamedTable, ANonameEvtWrittenByAnotherProgramIsNeverReplaced) {
  test::TempFolder dir("sky_unnamed_shared");
  test::PipedRecorder cli(dir.path(), test::PipedRecordArguments());
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(cli.Write(test::OneEchoAudio()));
  // The row is printed once it is in the table (and in the journal).
  ASSERT_TRUE(cli.WaitForRows(1, std::chrono::seconds(60)));
  // Meanwhile a window in the same folder saved its unnamed table.
  const auto theirs = test::RowsNamed({"5_3_2004_7-12_0", "5_3_2004_7-13_0", "5_3_2004_7-14_0"});
  test::WriteFileBytes(dir / "noname.evt", test::TableFileBytes(theirs));
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(test::TableNames(dir / "noname.evt"),
            (std::vector<std::string>{"5_3_2004_7-12_0", "5_3_2004_7-13_0", "5_3_2004_7-14_0"}));
  std::vector<EventRow> journalled;
  ASSERT_TRUE(ReadRowJournal(RowJournalPath(dir / "noname.evt"), journalled));
  ASSERT_EQ(journalled.size(), 1u);
  EXPECT_EQ(journalled[0][kNameColumn], "15_12_2026_10-0_0");

  // The next recording without --table opens their table and takes its own row back into it.
  test::WriteWav8(dir / "quiet.wav", test::kPipedRate,
                  std::vector<uint8_t>(2 * test::kPipedRate, 128));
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
