// The promise of every replacing save, that after a power cut the file holds the old bytes or the
// new ones, rests on the order of its steps: every byte written into the temporary file, the
// temporary synced, renamed over the file, the folder synced. The steps are those the saves
// really take (sync_steps.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/leftover_files.h"
#include "common/safe_file.h"
#include "durability/sync_steps.h"
#include "eventlog/event_log.h"
#include "eventlog/table_file.h"
#include "shell/settings.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::Step;
using test::StepNoting;

// A table of more than 64 KiB, which the streaming writer hands on in several pieces.
void FillTable(EventTable& table, int events) {
  for (int i = 0; i < events; ++i) {
    table.AppendEventRow(std::to_string(i % 28 + 1) + "_12_2026_" + std::to_string(i % 24) + "-" +
                             std::to_string(i % 60) + "_" + std::to_string(i / 1440),
                         " " + std::to_string(i % 9) + ".50", " +");
  }
}

// The steps of one save of target, in their order; fails the test where the order is wrong.
void ExpectDurableOrder(const std::vector<Step>& steps, const fs::path& target) {
  const fs::path folder = fs::canonical(target.parent_path());
  const std::string name = target.filename().string();
  auto isTemporary = [&](const fs::path& p) {
    return IsSaveTemporaryOf(p.filename().string(), name) &&
           fs::weakly_canonical(p.parent_path()) == folder;
  };
  const off_t finalSize = static_cast<off_t>(fs::file_size(target));
  int synced = -1, renamed = -1, folderSynced = -1;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    const Step& s = steps[static_cast<size_t>(i)];
    if (s.call == "sync" && !s.folder && isTemporary(s.path) && renamed < 0) {
      synced = i;
      EXPECT_EQ(s.size, finalSize) << name << ": synced before all of it was written";
    } else if (s.call == "rename" && isTemporary(s.path) &&
               fs::weakly_canonical(s.to) == fs::weakly_canonical(target)) {
      renamed = i;
    } else if (s.call == "sync" && s.folder && s.path == folder && renamed >= 0 &&
               folderSynced < 0) {
      folderSynced = i;
    }
  }
  EXPECT_GE(synced, 0) << name << ": the temporary file was never synced before its rename";
  EXPECT_GE(renamed, 0) << name << ": never renamed into place";
  EXPECT_GE(folderSynced, 0) << name << ": the folder was not synced after the rename";
  if (synced >= 0 && renamed >= 0) {
    EXPECT_LT(synced, renamed) << name;
  }
}

TEST(DurabilityOrder, TablesAndSettingsAreWrittenSyncedRenamedAndTheirFolderSynced) {
  test::TempFolder dir("sky_durability");
  EventLog log(dir.path());
  FillTable(log.Table(), 3000);
  Settings settings;
  settings.triggerLevel = 33;
  const struct {
    fs::path target;
    std::function<bool(const fs::path&)> save;
  } cases[] = {
      {dir / "obs.evt", [&](const fs::path& p) { return WriteTable(log.Table(), p); }},
      {dir / "Skyecholog.ini", [&](const fs::path& p) { return SaveSettings(p, settings); }},
  };
  for (const auto& c : cases) {
    // A new file, then the replacement of an existing one.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(c.target.filename().string() + (round == 0 ? " (new)" : " (replaced)"));
      std::vector<Step> steps;
      bool saved = false;
      {
        const StepNoting noting(steps);
        saved = c.save(c.target);
      }
      ASSERT_TRUE(saved);
      ExpectDurableOrder(steps, c.target);
    }
  }
}

// The image as the format lays it out, built here without the program's writer.
std::string ExpectedImage(const EventTable& table) {
  const int count = table.EventCount();
  std::string image;
  for (int shift = 0; shift < 32; shift += 8) image += static_cast<char>((count >> shift) & 0xFF);
  for (int row = 1; row <= count; ++row) {
    for (const EventColumn column : {kNumberColumn, kNameColumn, kDurationColumn}) {
      const std::string_view cell = table.Cell(row, column);
      image += static_cast<char>(cell.size());
      image += cell;
    }
  }
  return image;
}

TEST(DurabilityOrder, AStreamedTableOfMoreThan64KiBReadsBackCellForCell) {
  test::TempFolder dir("sky_durability_large");
  EventLog log(dir.path());
  FillTable(log.Table(), 5000);
  const fs::path file = dir / "large.evt";
  ASSERT_TRUE(WriteTable(log.Table(), file));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  ASSERT_GT(bytes.size(), size_t{2} << 16) << "the table must span more than two pieces";
  EXPECT_TRUE(bytes == ExpectedImage(log.Table())) << "the file differs from the format's image";

  EventRows rows;
  ASSERT_EQ(ParseTableImage(bytes, rows), TableImageStatus::kOk);
  ASSERT_EQ(rows.size(), 5000u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (const EventColumn column : {kNumberColumn, kNameColumn, kDurationColumn}) {
      ASSERT_EQ(rows.Cell(i, column), log.Table().Cell(row, column)) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace sky
