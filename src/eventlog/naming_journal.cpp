/*
 * Keeps a small text file beside a table with one line for each event file about to get its name,
 * and turns lines left behind by a killed recorder into rows. Announce opens the file for the
 * table, appends a line and syncs it or hands it to the rounds; Settle empties it once the rows
 * are journalled; Close deletes it unless announcements are pending. Later, JournalAnnouncedFiles
 * reads the lines back, matches them with the audio folder by file identity and appends the
 * missing rows to the row journal.
 */
#include "eventlog/naming_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/durable_io.h"
#include "common/safe_file.h"
#include "eventlog/event_name.h"
#include "eventlog/event_row.h"
#include "eventlog/row_journal.h"
#include "eventlog/table_sidecar.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNamingSuffix = ".skyecholog-naming";
// Far more than a line ever needs; a longer one is no announcement of this program.
constexpr size_t kMaxField = 64;

// The whole text must be the number: from_chars takes no leading blank or plus sign, "12a" stops
// short of the end, and a value too large for Number gives an error code.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A duration cell as the recorder writes it: digits, blanks and one decimal separator.
bool PlainDuration(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!(c == ' ' || c == '.' || c == ',' || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

constexpr int kFields = 7;

// The line must split into seven fields. The last one takes all that is left, so an extra tab
// lands in it and fails the number check. On false, file may be partly filled and must be dropped.
bool ParseLine(std::string_view line, AnnouncedFile& file) {
  std::string_view fields[kFields];
  for (int i = 0; i < kFields; ++i) {
    const bool last = i == kFields - 1;
    const size_t tab = last ? line.size() : line.find('\t');
    if (tab == std::string_view::npos) return false;
    fields[i] = line.substr(0, tab);
    if (fields[i].size() > kMaxField) return false;
    line.remove_prefix(last ? tab : tab + 1);
  }
  if (fields[0].empty() || !PlainDuration(fields[2])) return false;
  if (!ParseNumber(fields[1], file.firstOrdinal) || !ParseNumber(fields[3], file.device) ||
      !ParseNumber(fields[4], file.inode) || !ParseNumber(fields[5], file.size) ||
      !ParseNumber(fields[6], file.modifiedNs)) {
    return false;
  }
  file.baseName = fields[0];
  file.durationText = fields[2];
  return true;
}

// Whether fileName is <baseName>_<digits>.wav.
AnnouncedFile IdentityOf(const struct stat& info) {
  AnnouncedFile file;
  file.device = static_cast<uint64_t>(info.st_dev);
  file.inode = static_cast<uint64_t>(info.st_ino);
  file.size = static_cast<uint64_t>(info.st_size);
  // Seconds and nanoseconds become one number, so that 2 s and 5 ns give 2000000005 and the time
  // can be written and compared as a single field.
  file.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return file;
}

bool NamedAfter(std::string_view fileName, std::string_view baseName) {
  constexpr std::string_view kWav = ".wav";
  // An underscore, at least one character and the suffix must follow the base: for the base "a"
  // the shortest fit is "a_7.wav", 1 + 2 + 4 = 7 characters. This also keeps the indexing and the
  // substr calls below in range.
  if (fileName.size() < baseName.size() + 2 + kWav.size()) return false;
  if (fileName.substr(0, baseName.size()) != baseName || fileName[baseName.size()] != '_') {
    return false;
  }
  if (fileName.substr(fileName.size() - kWav.size()) != kWav) return false;
  const std::string_view ordinal =
      fileName.substr(baseName.size() + 1, fileName.size() - baseName.size() - 1 - kWav.size());
  int64_t value = 0;
  return ParseNumber(ordinal, value);
}

}  // namespace

fs::path NamingJournalPath(const fs::path& tablePath) {
  return SidecarPath(tablePath, kNamingSuffix);
}

bool IsNamingJournalName(std::string_view fileName, std::string* tableFileName) {
  return IsSidecarName(fileName, kNamingSuffix, tableFileName);
}

bool ReadNamingJournal(const fs::path& path, std::vector<AnnouncedFile>& files,
                       std::string* error) {
  files.clear();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  std::string_view rest = bytes;
  // Only whole lines: the last one may have been cut by a kill in its write.
  for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    AnnouncedFile file;
    // A line that does not parse is passed over, and the lines after it still count.
    if (ParseLine(rest.substr(0, end), file)) files.push_back(std::move(file));
    rest.remove_prefix(end + 1);
  }
  return true;
}

NamingJournal::~NamingJournal() { Close(); }

void NamingJournal::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  // Announcements still pending are the next start's to resolve.
  if (!pending_) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  pending_ = false;
}

bool NamingJournal::OpenFor(const fs::path& tablePath) {
  const fs::path path = NamingJournalPath(tablePath);
  // Announcements for the same table go on using the open descriptor. Another table closes the old
  // file first, which stays on the disk if it has pending announcements.
  if (fd_ >= 0 && path == path_) return true;
  Close();
  path_ = path;
  // O_APPEND makes the next write start at offset 0 after Settle has truncated the file, where a
  // plain descriptor would leave a hole. O_NOFOLLOW makes the open fail on a symbolic link.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) return false;
  // The name must last a power cut as the announcements in it do.
  if (rounds_) {
    newName_ = true;
  } else {
    SyncFolderOf(path_);
  }
  return true;
}

bool NamingJournal::Announce(const fs::path& tablePath, const fs::path& temporary,
                             std::string_view baseName, int64_t firstOrdinal,
                             std::string_view durationText) {
  std::error_code ec;
  if (!fs::exists(RowJournalPath(tablePath), ec)) return false;
  struct stat info {};
  if (::stat(temporary.c_str(), &info) != 0) return false;
  if (!OpenFor(tablePath)) return false;
  std::string line;
  line.reserve(baseName.size() + durationText.size() + 64);
  line += baseName;
  line += '\t';
  line += std::to_string(firstOrdinal);
  line += '\t';
  line += durationText;
  line += '\t';
  const AnnouncedFile identity = IdentityOf(info);
  for (const uint64_t number : {identity.device, identity.inode, identity.size}) {
    line += std::to_string(number);
    line += '\t';
  }
  line += std::to_string(identity.modifiedNs);
  line += '\n';
  // Set before the write, so that Close keeps the file even when the write or the sync fails part
  // way.
  pending_ = true;
  if (!WriteAllBytes(fd_, line)) return false;
  if (!rounds_) return ::fdatasync(fd_) == 0;
  // The flag is handed over once: the first announcement after an opening asks for the file's name
  // to be synced too, later ones for the data alone.
  rounds_->AddJournal(path_, std::exchange(newName_, false));
  return true;
}

// When the truncation fails, pending_ stays set and Close keeps the file.
void NamingJournal::Settle() {
  if (!pending_ || fd_ < 0) return;
  // A power cut that loses the truncation only leaves announcements whose rows are journalled,
  // which the next start passes over, so it needs no sync.
  if (::ftruncate(fd_, 0) == 0) pending_ = false;
}

std::optional<int> JournalAnnouncedFiles(const fs::path& tablePath, const fs::path& audioFolder,
                                         std::string* error) {
  const fs::path path = NamingJournalPath(tablePath);
  std::vector<AnnouncedFile> announced;
  if (!ReadNamingJournal(path, announced, error)) return std::nullopt;
  std::vector<EventRow> rows;
  if (!announced.empty()) {
    std::vector<EventRow> journalled;
    if (!ReadRowJournal(RowJournalPath(tablePath), journalled, error)) return std::nullopt;
    std::unordered_set<std::string> names;
    for (const EventRow& row : journalled) names.insert(row[kNameColumn]);
    // The folder's own names are the only ones used: the journal's text is compared, never
    // made into a path.
    std::error_code ec;
    for (fs::directory_iterator it(audioFolder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string fileName = it->path().filename().string();
      struct stat info {};
      // lstat does not follow links, so that a link in the folder cannot match by the identity of
      // its target.
      if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      const AnnouncedFile identity = IdentityOf(info);
      for (const AnnouncedFile& file : announced) {
        if (!file.SameFile(identity) || !NamedAfter(fileName, file.baseName)) continue;
        const std::string name = it->path().stem().string();
        // A name that already has a row in the journal gets no second one, so a run repeated after
        // a kill between the append and the removal below adds nothing twice. The break ends the
        // search: a file answers to one announcement at most.
        if (!ParseEventName(name) || !names.insert(name).second) break;
        // The number stays empty here; TakeBackJournalRows numbers the row when it joins the
        // table.
        rows.push_back(EventRow{"", name, file.durationText, ""});
        break;
      }
    }
  }
  if (!rows.empty() && !AppendRowJournal(RowJournalPath(tablePath), rows, error)) {
    return std::nullopt;
  }
  // The announcements go only after their rows are synced. In the other order, a kill between the
  // two steps would leave files that neither journal names.
  std::error_code ec;
  if (fs::remove(path, ec)) SyncFolderOf(path);
  return static_cast<int>(rows.size());
}

}  // namespace sky
