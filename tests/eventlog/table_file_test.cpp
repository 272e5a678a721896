/*
 * Checks the event table file in both directions: tables are built in memory, written with
 * WriteTable or WriteTableRows, and the bytes are compared directly or read back through
 * ParseTableImage, TableImageReader or ReadTableFile. An image is a 4-byte little-endian count
 * followed by three cells per row, each a length byte and that many bytes of code page 1251.
 * Several tests first put an old file in place, because a failed write must leave it untouched and
 * leave no temporary file beside it. The parameterised cases feed one list of good and broken
 * images to the whole-image parser and to the piecewise reader, so that the two must agree.
 */
#include "eventlog/table_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "common/piece_reader.h"
#include "eventlog/table_reader.h"
#include "eventlog/table_test_dir.h"

namespace sky {
namespace {

using TableFileTest = TableDirTest;

// Takes ints so that values above 127, such as 0xCD, can be listed without a narrowing error where
// char is signed; each value is cut to one byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// Pins the layout byte by byte: the count 1 in four bytes, then length 1 and "1", length 15 and
// the name, length 5 and the duration. The mark "+" leaves no trace in the file.
TEST_F(TableFileTest, OneRecordedEventGivesTheKnownBytes) {
  EventTable table;
  table.AppendEventRow("5_3_2004_7-12_0", " 0.35", "+");
  const auto path = dir_ / "one.evt";
  ASSERT_TRUE(WriteTable(table, path));
  EXPECT_EQ(Read(path),
            Bytes({1, 0, 0, 0, 1}) + "1" + Bytes({15}) + "5_3_2004_7-12_0" + Bytes({5}) + " 0.35");
}

TEST_F(TableFileTest, WrittenCellsReadBackUnchangedAndCyrillicIsStoredAsCodePage1251) {
  EventTable table;
  // The rows mix leading spaces, a wholly empty row and Cyrillic text, so trimming a cell or
  // skipping an empty one would show up on reading back.
  table.SetLoadedRows({EventRow{" 1", "5_3_2004_7-12_0", " 0.35", "+"}, EventRow{"", "", "", ""},
                       EventRow{"  300", "Ночь_ё", " 1.00 с", ""}});
  const auto path = dir_ / "t.evt";
  ASSERT_TRUE(WriteTable(table, path));

  const std::string bytes = Read(path);
  // The length byte counts encoded bytes, not UTF-8 ones: "Ночь_ё" takes 11 bytes in UTF-8 but 6
  // in the file, hence the leading 6.
  EXPECT_NE(bytes.find(Bytes({6, 0xCD, 0xEE, 0xF7, 0xFC, '_', 0xB8})), std::string::npos)
      << "Ночь_ё in code page 1251 with its length byte";

  EventRows rows;
  ASSERT_EQ(ParseTableImage(bytes, rows), TableImageStatus::kOk);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int column = 0; column < 3; ++column) {
      // Table rows are counted from 1 and parsed rows from 0, hence i + 1; columns count from 0 on
      // both sides.
      EXPECT_EQ(rows[i][column], table.Cell(static_cast<int>(i) + 1, EventColumn(column)));
    }
    EXPECT_EQ(rows[i][kMarkColumn], "") << "column 3 is not stored";
  }
}

TEST_F(TableFileTest, EmptyTableIsWrittenAsCountZero) {
  EventTable table;
  const auto path = dir_ / "empty.evt";
  ASSERT_TRUE(WriteTable(table, path));
  // Writing an empty table succeeds, although ParseTableImage answers kNoRecords to a count of 0.
  EXPECT_EQ(Read(path), Bytes({0, 0, 0, 0}));
}

TEST_F(TableFileTest, CellTooLongForItsLengthByteIsRefusedAndTheOldFileStays) {
  const auto path = Put("t.evt", "old table");
  EventTable table;
  std::string cyrillic;
  for (int i = 0; i < 255; ++i) cyrillic += "ж";  // 510 bytes of UTF-8, 255 in the file
  table.AppendEventRow("5_3_2004_7-12_0", cyrillic, "+");
  std::string image;
  ASSERT_TRUE(BuildTableImage(table, image));
  // 255 encoded bytes is the longest cell that fits. The size adds up as 4 for the count, 1 + 1
  // for the number, 1 + 15 for the name and 1 + 255 for the duration.
  EXPECT_EQ(image.size(), 4u + 2 + 16 + 256);

  // Far enough down that the rows before it have already gone to the temporary file.
  for (int i = 0; i < 3000; ++i)
    table.AppendEventRow("5_3_2004_7-12_" + std::to_string(i), " 0.35", "+");
  // This is row 3002, after the one Cyrillic row and the 3000 of the loop. Its 256 ASCII
  // characters are one byte over what the length byte can hold, and the duration is column 2
  // counted from 0.
  table.AppendEventRow("5_3_2004_7-13_1", std::string(256, 'x'), "+");
  std::string error;
  EXPECT_FALSE(WriteTable(table, path, &error));
  EXPECT_NE(error.find("row 3002, column 2"), std::string::npos) << error;
  EXPECT_EQ(Read(path), "old table");
  // One entry in the folder means that t.evt is alone there and the temporary file has been
  // removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(TableFileTest, WriteCutShortByTheFileSystemKeepsTheOldFileAndLeavesNoTemporary) {
  const auto path = Put("t.evt", "old table");
  EventTable table;
  for (int i = 0; i < 10; ++i)
    table.AppendEventRow("5_3_2004_7-12_" + std::to_string(i), " 0.35", "+");
  // A file size limit makes the write fail part-way, as a full disk does, also for root.
  rlimit saved{};
  // The present limit and signal handler belong to the whole process, so both are saved here and
  // put back before the results are checked.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default; with the
  // signal ignored the write call returns an error instead, and WriteTable can report it.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering the soft limit alone lets the old value be restored without privileges. Ten rows of
  // at least 24 bytes each need over 200 bytes, so 64 stops the write inside the data.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // The outcome is held in a variable, so that no expectation runs, and no early return is taken,
  // while the limit is in force.
  const bool written = WriteTable(table, path, &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(path), "old table");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(TableFileTest, WriteThatCannotCreateTheFileFailsWithAReason) {
  EventTable table;
  table.AppendEventRow("5_3_2004_7-12_0", " 0.35", "+");
  std::string error;
  // The parent folder does not exist. The write must fail with a reason and, as the last check
  // shows, must not create the folder on the way.
  EXPECT_FALSE(WriteTable(table, dir_ / "missing" / "t.evt", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// One image with the answer expected of it. The row count matters for kOk alone, and the label
// also supplies the test name.
struct ImageCase {
  std::string label;
  std::string image;
  TableImageStatus status;
  size_t rows;
};

class ParseTableImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ParseTableImageTest, GivesTheStatusAndTouchesRowsOnlyOnSuccess) {
  const ImageCase& c = GetParam();
  // The row put in beforehand serves as a witness: success must replace it, so the size equals the
  // expected count and not one more, while any other status must leave it as it was.
  EventRows rows{EventRow{"keep", "", "", ""}};
  EXPECT_EQ(ParseTableImage(c.image, rows), c.status) << c.label;
  if (c.status == TableImageStatus::kOk) {
    EXPECT_EQ(rows.size(), c.rows) << c.label;
  } else {
    ASSERT_EQ(rows.size(), 1u) << c.label;
    EXPECT_EQ(rows[0][0], "keep") << c.label;
  }
}

// The image handed over in pieces of every size: the same status, and on success the rows
// ParseTableImage gives from the whole image, whatever the cuts.
TEST_P(ParseTableImageTest, PiecesOfAnySizeGiveWhatTheWholeImageGives) {
  const ImageCase& c = GetParam();
  EventRows whole;
  ASSERT_EQ(ParseTableImage(c.image, whole), c.status) << c.label;
  // Sizes run from single bytes, which cut every cell and the count itself, to one more than the
  // image, where everything comes in one piece. An empty image still gets one round, in which Take
  // is not called and Finish alone must give the status.
  for (size_t pieceBytes = 1; pieceBytes <= c.image.size() + 1; ++pieceBytes) {
    EventRows rows;
    EventRowsSink sink(rows);
    // The reader is told the full image size at the start, although the bytes arrive later.
    TableImageReader reader(sink, c.image.size());
    for (size_t at = 0; at < c.image.size(); at += pieceBytes) {
      // A false from Take means that no more input is wanted; Finish is still called afterwards to
      // learn the status.
      if (!reader.Take(std::string_view(c.image).substr(at, pieceBytes))) break;
    }
    ASSERT_EQ(reader.Finish(), c.status) << c.label << ", pieces of " << pieceBytes;
    // For a refused image the status is all that is compared; what the sink holds by then is not
    // looked at.
    if (c.status != TableImageStatus::kOk) continue;
    ASSERT_EQ(rows.size(), whole.size()) << c.label << ", pieces of " << pieceBytes;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(rows[i] == whole[i]) << c.label << ", pieces of " << pieceBytes << ", row " << i;
    }
  }
}

// One valid record of 24 bytes without a count: 1 + 1 for the number, 1 + 15 for the name and 1 +
// 5 for the duration. The cases put different counts in front of it.
const std::string kRecord =
    Bytes({1}) + "1" + Bytes({15}) + "5_3_2004_7-12_0" + Bytes({5}) + " 0.35";

// Fewer than four bytes is too short, and a count of 0 means no records even when data follows.
// Bytes after the last counted record are ignored, so "trailing" does no harm, and three zero
// length bytes make a valid record. Anything that ends before the promised records do is damaged,
// and so are counts with the top bit set, which stand for negative numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTableImageTest,
    ::testing::Values(
        ImageCase{"empty file", "", TableImageStatus::kTooShort, 0},
        ImageCase{"three bytes", Bytes({1, 0, 0}), TableImageStatus::kTooShort, 0},
        ImageCase{"count 0", Bytes({0, 0, 0, 0}) + kRecord, TableImageStatus::kNoRecords, 0},
        ImageCase{"one record", Bytes({1, 0, 0, 0}) + kRecord, TableImageStatus::kOk, 1},
        ImageCase{"extra bytes", Bytes({1, 0, 0, 0}) + kRecord + "trailing", TableImageStatus::kOk,
                  1},
        ImageCase{"three empty cells", Bytes({1, 0, 0, 0, 0, 0, 0}), TableImageStatus::kOk, 1},
        ImageCase{"Cyrillic and a cell of 255 bytes",
                  Bytes({2, 0, 0, 0}) + kRecord + Bytes({4, 0xCD, 0xEE, 0xF7, 0xFC, 255}) +
                      std::string(255, '\xB8') + Bytes({0}),
                  TableImageStatus::kOk, 2},
        ImageCase{"cut in the last cell",
                  Bytes({1, 0, 0, 0}) + kRecord.substr(0, kRecord.size() - 1),
                  TableImageStatus::kDamaged, 0},
        ImageCase{
            "cut before a length byte",
            Bytes({2, 0, 0, 0}) + kRecord + Bytes({1}) + "2" + Bytes({15}) + "5_3_2004_7-12_1",
            TableImageStatus::kDamaged, 0},
        ImageCase{"count beyond the file", Bytes({3, 0, 0, 0}) + kRecord,
                  TableImageStatus::kDamaged, 0},
        ImageCase{"count 2^31-1", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + kRecord,
                  TableImageStatus::kDamaged, 0},
        ImageCase{"count -1", Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + kRecord, TableImageStatus::kDamaged,
                  0},
        ImageCase{"count -2^31", Bytes({0, 0, 0, 0x80}) + kRecord, TableImageStatus::kDamaged, 0}),
    [](const auto& info) {
      // GoogleTest does not accept spaces or signs in a parameter name, so they become
      // underscores. The names must stay distinct after that: "count -1" gives count__1 and "count
      // -2^31" gives count__2_31. The cast is needed because isalnum is undefined for negative
      // char values.
      std::string name;
      for (char c : info.param.label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A table written while rows are still appended: the rows are read a piece at a time, so that
// the appending side waits for one piece at most; rows appended between pieces are not in this
// file, and a table that is gone gives the write up and keeps the old file.
TEST_F(TableFileTest, RowsWrittenPieceByPieceWhileMoreAreAppended) {
  EventTable table;
  constexpr int kRows = 5000;  // about 150 KiB: several pieces
  for (int i = 0; i < kRows; ++i) {
    table.AppendEventRow("15_12_2026_10-" + std::to_string(i / 100) + "_" + std::to_string(i % 100),
                         " 0.35", std::nullopt);
  }
  const auto path = dir_ / "t.evt";
  int pieces = 0;
  // The callback decides when each piece is read: it must call read itself, and its return value
  // says whether the write goes on. The row count is fixed at kRows in advance, which keeps the
  // rows appended below out of the file.
  ASSERT_TRUE(WriteTableRows(table, kRows, path, [&](const std::function<void()>& read) {
    ++pieces;
    read();
    // The other side appends between two pieces.
    table.AppendEventRow("16_12_2026_0-0_" + std::to_string(pieces), " 0.50", std::nullopt);
    return true;
  }));
  EXPECT_GE(pieces, 3);
  EventRows rows;
  const std::string bytes = Read(path);
  EXPECT_GT(bytes.size(), size_t{64} << 10);
  ASSERT_EQ(ParseTableImage(bytes, rows), TableImageStatus::kOk);
  ASSERT_EQ(rows.size(), size_t{kRows});
  for (int i = 0; i < kRows; ++i) {
    // ASSERT rather than EXPECT, so that one shifted row does not produce thousands of failures.
    ASSERT_EQ(rows[static_cast<size_t>(i)][kNameColumn], table.Cell(i + 1, kNameColumn)) << i;
  }

  // The first call reads a piece and the second returns false without reading, as when the table
  // has gone. The write is thus given up half done, and the file from the first write must remain
  // byte for byte.
  int readsBeforeRefusal = 0;
  EXPECT_FALSE(
      WriteTableRows(table, table.EventCount(), path, [&](const std::function<void()>& read) {
        if (++readsBeforeRefusal > 1) return false;
        read();
        return true;
      }));
  EXPECT_EQ(Read(path), bytes) << "the old file stays";
}

// A file of several reading pieces, written by the streaming writer: every cell comes back,
// including those cut by a piece's end.
TEST_F(TableFileTest, ATableOfManyPiecesReadsBackAsWritten) {
  EventTable table;
  std::vector<EventRow> written;
  for (int i = 0; i < 40000; ++i) {
    const std::string name = "5_3_2004_" + std::to_string(i % 24) + "-" + std::to_string(i) + "_0";
    // Every seventh duration has the full 255 bytes and the others are short, so record lengths
    // vary and piece ends fall at changing places within the records. The short ones end in a
    // Cyrillic letter, which sends the code page conversion through the same path.
    const std::string duration = i % 7 == 0 ? std::string(255, 'x') : " 0.35 с";
    written.push_back({std::to_string(i + 1), name, duration, ""});
  }
  // The table gets a copy, and the original stays here for comparison. The marks are empty because
  // they are not stored, which lets whole rows be compared below.
  table.SetLoadedRows(EventRows(written));
  const auto path = dir_ / "many.evt";
  ASSERT_TRUE(WriteTable(table, path));
  ASSERT_GT(std::filesystem::file_size(path), 2 * PieceReader::kPieceBytes)
      << "more than two pieces";

  EventRows rows;
  EventRowsSink sink(rows);
  std::string reason;
  ASSERT_EQ(ReadTableFile(path, sink, &reason), LoadStatus::kLoaded) << reason;
  ASSERT_EQ(rows.size(), written.size());
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_TRUE(rows[i] == written[i]) << "row " << i;
}

// A file over the limit is refused by its size, before anything of it is read; its holes
// take no disk space.
TEST_F(TableFileTest, AFileLargerThanTheLimitIsRefusedWithTheReason) {
  // The content is a valid image of one empty record, so nothing but the size can be the cause of
  // the refusal.
  const auto path = Put("huge.evt", Bytes({1, 0, 0, 0, 0, 0, 0}));
  // Growing the file to one byte over the limit tests the boundary itself.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxTableFileBytes + 1)), 0);
  class CountingSink final : public TableRowSink {
   public:
    void Take(EventRow&) override { ++rows; }
    int rows = 0;
  } sink;
  std::string reason;
  EXPECT_EQ(ReadTableFile(path, sink, &reason), LoadStatus::kCannotOpen);
  EXPECT_EQ(reason, path.string() + ": larger than " + std::to_string(kMaxTableFileBytes) +
                        " bytes, more than a file of this kind can hold");
  // No row may reach the sink, not even the valid one at the start of the file.
  EXPECT_EQ(sink.rows, 0);
}

}  // namespace
}  // namespace sky
