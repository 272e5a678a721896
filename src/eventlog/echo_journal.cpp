#include "eventlog/echo_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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

// Hands f each line of text that is whole (ends with its line end), a header line and empty
// lines left out, until f returns false; the bytes after the last line end are returned.
template <class F>
std::string_view ForEachWholeLine(std::string_view text, F&& f) {
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1) {
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line != kEchoFileHeader && !f(line)) return {};
  }
  return text.substr(from);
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

bool ForEachEchoJournalLine(const fs::path& tablePath,
                            const std::function<bool(std::string_view)>& f, std::string* error) {
  const fs::path path = EchoJournalPath(tablePath);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  // Read a piece at a time: a month's journal need not be in memory whole.
  constexpr size_t kPiece = 1 << 20;
  std::string buffer;
  bool stopped = false;
  for (;;) {
    const size_t kept = buffer.size();
    buffer.resize(kept + kPiece);
    const ssize_t n = ::read(fd, buffer.data() + kept, kPiece);
    if (n < 0 && errno == EINTR) {
      buffer.resize(kept);
      continue;
    }
    if (n < 0) {
      Fail(error, path);
      ::close(fd);
      return false;
    }
    buffer.resize(kept + static_cast<size_t>(n));
    if (n == 0) break;  // a line cut short at the end (a kill in a write) is left out
    const std::string_view rest = ForEachWholeLine(buffer, [&](std::string_view line) {
      stopped = !f(line);
      return !stopped;
    });
    if (stopped) break;
    buffer.erase(0, buffer.size() - rest.size());
  }
  ::close(fd);
  return !stopped;
}

bool ReadEchoJournal(const fs::path& tablePath, std::vector<std::string>& lines,
                     std::string* error) {
  lines.clear();
  return ForEachEchoJournalLine(
      tablePath,
      [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
      },
      error);
}

void RemoveEchoJournal(const fs::path& tablePath) {
  std::error_code ec;
  fs::remove(EchoJournalPath(tablePath), ec);
}

bool JoinEchoLines(std::string_view text, const fs::path* journalOf,
                   const std::vector<std::string>& more, const ByteSink& sink, std::string* error) {
  // Handed on in pieces of about 64 KiB: a write for each line would cost a call each.
  constexpr size_t kPiece = 64 * 1024;
  std::string piece = std::string(kEchoFileHeader) + "\n";
  piece.reserve(kPiece + 256);
  bool sinkFailed = false;
  const auto put = [&](std::string_view line) {
    piece += line;
    piece += '\n';
    if (piece.size() < kPiece) return true;
    sinkFailed = !sink(piece);
    piece.clear();
    return !sinkFailed;
  };
  // The text's own lines stay as they are, repeated ones too; a line of the journal or of more
  // that the text has already is left out (a recording killed after writing the file but before
  // removing its journal).
  std::unordered_set<std::string_view> own;
  const auto putOwn = [&](std::string_view line) {
    own.insert(line);
    return put(line);
  };
  std::string_view last = ForEachWholeLine(text, putOwn);
  // A last line without its line end is still one of the text's.
  if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
  if (!sinkFailed && !last.empty() && last != kEchoFileHeader) putOwn(last);
  const auto putNew = [&](std::string_view line) { return own.contains(line) || put(line); };
  if (!sinkFailed && journalOf) {
    if (!ForEachEchoJournalLine(*journalOf, putNew, error) || sinkFailed) return false;
  }
  for (const std::string& line : more) {
    if (sinkFailed || !putNew(line)) return false;
  }
  return !sinkFailed && sink(piece);
}

std::string JoinEchoLines(std::string_view text, const std::vector<std::string>& more) {
  std::string out;
  JoinEchoLines(text, nullptr, more, [&out](std::string_view piece) {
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
