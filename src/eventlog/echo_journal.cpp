#include "eventlog/echo_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <unordered_set>

#include "common/durable_io.h"
#include "common/safe_file.h"
#include "eventlog/echo_log.h"
#include "eventlog/event_table.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

constexpr char kJournalSuffix[] = ".skyecholog-lines";

bool Fail(std::string* error, const fs::path& path) {
  if (error) *error = path.string() + ": " + std::strerror(errno);
  return false;
}

// Each line of text that is whole (ends with its line end), a header line left out.
std::vector<std::string_view> WholeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1) {
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line != kEchoFileHeader) lines.push_back(line);
  }
  return lines;
}

}  // namespace

fs::path EchoJournalPath(const fs::path& tablePath) {
  fs::path path = EchoFilePath(tablePath);
  path += kJournalSuffix;
  return path;
}

bool AppendEchoJournal(const fs::path& tablePath, std::string_view line, std::string* error,
                       DurabilityRounds* rounds) {
  const fs::path path = EchoJournalPath(tablePath);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(error, path);
  struct stat info {};
  const bool created = ::fstat(fd, &info) == 0 && info.st_size == 0;
  std::string record(line);
  record += '\n';
  bool ok = S_ISREG(info.st_mode);
  for (size_t done = 0; ok && done < record.size();) {
    const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    done += n > 0 ? static_cast<size_t>(n) : 0;
  }
  ok = ok && (rounds || ::fdatasync(fd) == 0);
  if (!ok) Fail(error, path);
  ::close(fd);
  // The journal's name must survive a power cut as its lines do.
  if (ok && rounds) {
    rounds->AddJournal(path, created);
  } else if (ok && created) {
    SyncFolderOf(path);
  }
  return ok;
}

bool ReadEchoJournalText(const fs::path& tablePath, std::string& text, std::string* error) {
  text.clear();
  const fs::path path = EchoJournalPath(tablePath);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  return ReadWholeFile(path, text, error);
}

bool ReadEchoJournal(const fs::path& tablePath, std::vector<std::string>& lines,
                     std::string* error) {
  lines.clear();
  std::string text;
  if (!ReadEchoJournalText(tablePath, text, error)) return false;
  for (const std::string_view line : WholeLines(text)) lines.emplace_back(line);
  return true;
}

void RemoveEchoJournal(const fs::path& tablePath) {
  std::error_code ec;
  fs::remove(EchoJournalPath(tablePath), ec);
}

bool JoinEchoLines(std::string_view text, std::string_view journalText,
                   const std::vector<std::string>& more, const ByteSink& sink) {
  // Handed on in pieces of about 64 KiB: a write for each line would cost a call each.
  constexpr size_t kPiece = 64 * 1024;
  std::string piece = std::string(kEchoFileHeader) + "\n";
  piece.reserve(kPiece + 256);
  const auto put = [&](std::string_view line) {
    piece += line;
    piece += '\n';
    if (piece.size() < kPiece) return true;
    const bool ok = sink(piece);
    piece.clear();
    return ok;
  };
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> own = WholeLines(text);
  // A last line without its line end is still one of the text's.
  if (!text.empty() && text.back() != '\n') {
    const size_t cut = text.rfind('\n');
    std::string_view last = text.substr(cut == std::string_view::npos ? 0 : cut + 1);
    if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
    if (!last.empty() && last != kEchoFileHeader) own.push_back(last);
  }
  for (const std::string_view line : own) {
    // The text's own lines stay as they are, repeated ones too.
    seen.insert(line);
    if (!put(line)) return false;
  }
  for (const std::string_view line : WholeLines(journalText)) {
    if (seen.insert(line).second && !put(line)) return false;
  }
  for (const std::string& line : more) {
    if (seen.insert(line).second && !put(line)) return false;
  }
  return sink(piece);
}

std::string JoinEchoLines(std::string_view text, const std::vector<std::string>& more) {
  std::string out;
  JoinEchoLines(text, {}, more, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

bool SettleEchoJournal(const fs::path& tablePath, const EventTable& table, std::string* error) {
  std::vector<std::string> journal;
  if (!ReadEchoJournal(tablePath, journal, error)) return false;
  std::error_code ec;
  if (journal.empty() && !fs::exists(EchoJournalPath(tablePath), ec)) return true;
  const fs::path file = EchoFilePath(tablePath);
  std::string text;
  if (fs::exists(file, ec) && !ReadWholeFile(file, text, error)) return false;
  std::set<std::string, std::less<>> names;
  for (const EventRowView row : table.Rows()) names.emplace(row[kNameColumn]);
  if (!WriteFileReplacing(file, EchoesOfEvents(JoinEchoLines(text, journal), names), error)) {
    return false;
  }
  RemoveEchoJournal(tablePath);
  return true;
}

}  // namespace sky
