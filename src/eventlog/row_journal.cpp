/*
 * Journals a table's new rows in a file beside it and gives them back to the table later. An open
 * RowJournal listens to its table: TableChanged turns inserted rows into records, and Write
 * appends them and syncs them or leaves that to the rounds. DropFirst and Remove shorten or delete
 * the file, and size_ follows its length throughout. TakeBackJournalRows first has the announced
 * files journalled, then reads the records and adds the rows the table lacks.
 */
#include "eventlog/row_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/cp1251.h"
#include "common/durable_io.h"
#include "common/safe_file.h"
#include "eventlog/naming_journal.h"
#include "eventlog/table_sidecar.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalSuffix = ".skyecholog-rows";
constexpr int kStoredColumns = 3;
constexpr size_t kMaxCellBytes = 255;

std::string SystemError(const fs::path& path) {
  return path.string() + ": " + std::strerror(errno);
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

int OpenForAppend(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

}  // namespace

fs::path RowJournalPath(const fs::path& tablePath) {
  return SidecarPath(tablePath, kJournalSuffix);
}

bool IsRowJournalName(std::string_view fileName, std::string* tableFileName) {
  return IsSidecarName(fileName, kJournalSuffix, tableFileName);
}

// A record is three cells, each a length byte followed by that many CP1251 bytes, so "12" is
// stored as 2, '1', '2'. Reading stops at the first record that is not whole, and the rows before
// it are kept. A missing journal gives no rows and true.
bool ReadRowJournal(const fs::path& journal, std::vector<EventRow>& rows, std::string* error) {
  rows.clear();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(journal, ec))) return true;
  std::string bytes;
  if (!ReadWholeFile(journal, bytes, error, kMaxWholeFileBytes)) return false;
  size_t pos = 0;
  for (;;) {
    EventRow row;
    size_t at = pos;
    bool whole = true;
    for (int column = 0; column < kStoredColumns && whole; ++column) {
      if (at >= bytes.size()) {
        whole = false;
        break;
      }
      // Through unsigned char, since a length above 127 would be negative as a signed char and
      // become a huge size_t.
      const size_t length = static_cast<unsigned char>(bytes[at++]);
      // Compared by subtraction, which cannot wrap because at is never past the end. With 10
      // bytes, at 8 and a length of 5, only 2 are left and the record is cut short.
      if (bytes.size() - at < length) {
        whole = false;
        break;
      }
      row[static_cast<size_t>(column)] = Cp1251ToUtf8(std::string_view(bytes).substr(at, length));
      at += length;
    }
    if (!whole) break;
    rows.push_back(std::move(row));
    pos = at;
  }
  return true;
}

RowJournal::RowJournal(EventTable& table, fs::path path, int fd,
                       std::function<void(const std::string&)> onError, DurabilityRounds* rounds)
    : table_(table),
      path_(std::move(path)),
      fd_(fd),
      onError_(std::move(onError)),
      rounds_(rounds) {
  struct stat info {};
  // The journal may already hold rows, so counting starts from its present length; the destructor
  // would otherwise delete it as empty.
  if (::fstat(fd_, &info) == 0) size_ = static_cast<uint64_t>(info.st_size);
  table_.AddListener(this);
}

std::unique_ptr<RowJournal> RowJournal::Open(EventTable& table, const fs::path& tablePath,
                                             std::function<void(const std::string&)> onError,
                                             std::string* error, DurabilityRounds* rounds) {
  const fs::path path = RowJournalPath(tablePath);
  const int fd = OpenForAppend(path);
  if (fd < 0) {
    if (error) *error = SystemError(path);
    return nullptr;
  }
  std::unique_ptr<RowJournal> journal(new RowJournal(table, path, fd, std::move(onError), rounds));
  journal->SyncName();
  return journal;
}

void RowJournal::SyncName() {
  // The new name must last a power cut as the rows in it do.
  if (rounds_) {
    rounds_->AddJournal(path_, /*newName=*/true);
  } else {
    SyncFolderOf(path_);
  }
}

// With rounds, true means only that the sync has been asked for; the bytes reach the disk in a
// later round.
bool RowJournal::SyncData() {
  if (!rounds_) return ::fdatasync(fd_) == 0;
  rounds_->AddJournal(path_);
  return true;
}

RowJournal::~RowJournal() {
  table_.RemoveListener(this);
  if (fd_ < 0) return;
  ::close(fd_);
  // A journal that never got a row keeps nothing (a recording that did not start, a month
  // without events).
  if (size_ == 0) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
}

namespace {

void AppendRecord(std::string& record, const EventRowView& row) {
  for (int column = 0; column < kStoredColumns; ++column) {
    std::string text = Utf8ToCp1251(row[static_cast<size_t>(column)]);
    // The table file refuses such a cell when it is written; the journal keeps what fits.
    if (text.size() > kMaxCellBytes) text.resize(kMaxCellBytes);
    record.push_back(static_cast<char>(text.size()));
    record += text;
  }
}

}  // namespace

// Only insertions are journalled. All rows of one change go out in a single Write: first 5 and
// count 2 give rows 5 and 6. A failure is reported through onError_, as there is no caller to
// return it to.
void RowJournal::TableChanged(const TableChange& change) {
  if (change.kind != TableChangeKind::kRowsInserted) return;
  std::string record;
  for (int number = change.first; number < change.first + change.count; ++number) {
    AppendRecord(record, table_.Row(number));
  }
  Write(record);
}

bool RowJournal::AppendRows(const EventRows& rows, size_t from) {
  std::string record;
  for (size_t i = from; i < rows.size(); ++i) AppendRecord(record, rows[i]);
  return record.empty() || Write(record);
}

bool AppendRowJournal(const fs::path& journal, const std::vector<EventRow>& rows,
                      std::string* error) {
  std::string records;
  for (const EventRow& row : rows) {
    AppendRecord(records, EventRowView({row[kNumberColumn], row[kNameColumn], row[kDurationColumn],
                                        row[kMarkColumn]}));
  }
  std::error_code ec;
  // Looked up before the open, which creates the file: only a new name needs its folder synced.
  const bool existed = fs::exists(fs::symlink_status(journal, ec));
  const int fd = OpenForAppend(journal);
  if (fd < 0) return Fail(error, SystemError(journal));
  const bool written = WriteAllBytes(fd, records) && ::fdatasync(fd) == 0;
  // The error text is made before the close, which may change errno.
  if (!written) Fail(error, SystemError(journal));
  ::close(fd);
  if (written && !existed) SyncFolderOf(journal);
  return written;
}

bool RowJournal::Write(const std::string& record) {
  std::string reason;
  // The descriptor is closed after Remove or a failed Reopen, so the next row makes the journal
  // anew. The empty branch goes on to the report below with the reason already set.
  if (fd_ < 0 && !Reopen(&reason)) {
  } else if (!WriteAllBytes(fd_, record) || !SyncData()) {
    reason = SystemError(path_);
  } else {
    size_ += record.size();
    return true;
  }
  // Only the first failure is reported, as failed_ is never cleared; later rows are still tried.
  if (!failed_ && onError_) onError_(reason);
  failed_ = true;
  return false;
}

bool RowJournal::Reopen(std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = OpenForAppend(path_);
  if (fd_ < 0) return Fail(error, SystemError(path_));
  SyncName();
  struct stat info {};
  size_ = ::fstat(fd_, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  return true;
}

// The count must end on a record boundary, or the reader would take cell text for a length. With
// 1000 bytes in the journal and 900 to drop, the last 100 stay.
bool RowJournal::DropFirst(uint64_t bytes, std::string* error) {
  if (bytes == 0) return true;
  if (bytes >= size_) {
    Remove();
    return true;
  }
  // The rows appended after the table was taken stay; they are few (those of one save's time).
  std::string whole;
  if (!ReadWholeFile(path_, whole, error, kMaxWholeFileBytes)) return false;
  if (whole.size() < bytes) return Fail(error, path_.string() + ": shorter than written");
  if (!WriteFileReplacing(path_, std::string_view(whole).substr(bytes), error)) return false;
  // Opened again so that later rows go to the file now at path_, and size_ is counted afresh.
  return Reopen(error);
}

void RowJournal::Remove() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  std::error_code ec;
  fs::remove(path_, ec);
  SyncFolderOf(path_);
}

std::optional<int> TakeBackJournalRows(EventLog& log, std::string* error) {
  // This comes first so that the rows of announced files are in the journal when it is read below.
  // The test is for a missing result: a count of 0 is a success.
  if (!JournalAnnouncedFiles(log.Identity().TablePath(), log.Identity().AudioFolder, error)) {
    return std::nullopt;
  }
  std::vector<EventRow> rows;
  if (!ReadRowJournal(RowJournalPath(log.Identity().TablePath()), rows, error)) {
    return std::nullopt;
  }
  if (rows.empty()) return 0;
  EventTable& table = log.Table();
  std::unordered_set<std::string> names;
  names.reserve(static_cast<size_t>(table.RowCount()));
  for (int row = 1; row <= table.RowCount(); ++row) {
    names.emplace(table.Cell(row, kNameColumn));
  }
  // Loaded rather than appended: the rows are not new events of this recording, so that no
  // listener counts or prints them as such.
  EventRows all = table.Rows().Clone();
  int appended = 0;
  for (EventRow& row : rows) {
    // A row whose name the table already has is skipped, which covers rows saved before the
    // journal was removed and names journalled twice.
    if (!names.insert(row[kNameColumn]).second) continue;
    // Numbers go on from the table's end: after 10 rows the first one taken back becomes 11,
    // whatever number the journal held.
    row[kNumberColumn] = std::to_string(all.size() + 1);
    row[kMarkColumn].clear();
    all.Append(row);
    ++appended;
  }
  if (appended == 0) return 0;
  table.SetLoadedRows(std::move(all));
  // The added rows are so far only in memory and in the journal, so the table must count as
  // unsaved.
  table.SetTableSaved(false);
  log.MarkAudioFiles();
  return appended;
}

}  // namespace sky
