/*
 * Keeps the tone detector's lines until they reach the echoes file beside their table, and writes
 * that file. Add puts a line in the journal or, failing that, in pending_. WriteFor and WriteAll
 * add the waiting lines to what a file holds, while WriteForTable also drops the lines of events
 * no longer in the table. The journal and the pending_ entry go only after the file was replaced,
 * so a failed write keeps that table's lines for the next one.
 */
#include "eventlog/echo_log.h"

#include <cstdio>
#include <utility>

#include "common/safe_file.h"
#include "eventlog/echo_journal.h"
#include "eventlog/event_log.h"
#include "eventlog/event_table.h"
#include "eventlog/table_file.h"
#include "eventlog/table_identity.h"

namespace sky {

namespace fs = std::filesystem;

fs::path EchoFilePath(const fs::path& tablePath) {
  return tablePath.parent_path() / (AudioFolderName(tablePath.filename().string()) + ".echoes.csv");
}

std::string FormatEchoLine(const EchoLine& l) {
  char text[160];
  // Rounds as it writes: 0.4237 s becomes 0.424, so a line read back holds the rounded values.
  std::snprintf(text, sizeof text, ",%04d-%02d-%02dT%02d:%02d:%02d.%03dZ,%.3f,%.1f,%.1f,%s,%d",
                l.start.year, l.start.month, l.start.day, l.start.hour, l.start.minute,
                l.start.second, l.start.millisecond, l.seconds, l.peakSnrDb, l.dopplerHz,
                l.kind.c_str(), l.kept ? 1 : 0);
  // Event names are digits, '_' and '-' only, so the name needs no quoting.
  return l.name + text;
}

std::string EchoesOfEvents(std::string_view text, const std::set<std::string, std::less<>>& names) {
  std::string out = std::string(kEchoFileHeader) + "\n";
  size_t from = 0;
  bool header = true;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // exchange makes this true for the first line only, whose header is already in out.
    if (std::exchange(header, false) && line == kEchoFileHeader) continue;
    if (line.empty()) continue;
    // A rejected interference line starts with its comma, so its name is empty and it stays
    // whatever names holds.
    const std::string_view name = line.substr(0, line.find(','));
    if (name.empty() || names.contains(name)) {
      out += line;
      out += '\n';
    }
  }
  return out;
}

void EchoLog::Add(const fs::path& tablePath, const EchoLine& line) {
  std::string text = FormatEchoLine(line);
  // Makes the entry even when the line then goes to the journal: WriteAll and WriteForTable look
  // tables up by these keys, so an empty list can still mean lines waiting on the disk.
  std::vector<std::string>& waiting = pending_[tablePath];
  // A journalled line waits on the disk only, so that a station's month of them does not
  // pile up in memory; one whose journal cannot be written waits here.
  if (journalLines_ && AppendEchoJournal(tablePath, text, nullptr, rounds_)) return;
  waiting.push_back(std::move(text));
}

bool EchoLog::WriteFor(const fs::path& tablePath, std::string* error) {
  const fs::path path = EchoFilePath(tablePath);
  std::string old;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    if (!ReadWholeFile(path, old, error)) return false;
  }
  const auto waiting = pending_.find(tablePath);
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& more = waiting != pending_.end() ? waiting->second : kNone;
  // Streamed: a station's month of lines is written without a copy of the whole file.
  const auto produce = [&](const ByteSink& sink) {
    return JoinEchoLines(old, &tablePath, more, sink, error);
  };
  if (!WriteFileReplacing(path, produce, error)) return false;
  RemoveEchoJournal(tablePath);
  // more refers into this entry, so it can be erased only after the write has used it.
  if (waiting != pending_.end()) pending_.erase(waiting);
  return true;
}

bool EchoLog::WriteAll(const fs::path& current, std::vector<std::string>* errors) {
  // The paths are copied first because WriteFor erases entries of pending_, which would invalidate
  // the iterator of a loop calling it on the map itself.
  std::vector<fs::path> tables{current};
  for (const auto& [path, lines] : pending_) {
    if (path != current) tables.push_back(path);
  }
  bool ok = true;
  for (const fs::path& table : tables) {
    std::string reason;
    if (WriteFor(table, &reason)) continue;
    ok = false;
    if (errors)
      errors->push_back(EchoFilePath(table).string() + " could not be written: " + reason);
  }
  return ok;
}

// The empty entry alone takes WriteForTable past its early return, which gives the file with only
// a header.
void EchoLog::Begin(const fs::path& tablePath) { pending_[tablePath]; }

bool EchoLog::WriteForTable(const EventTable& table, const fs::path& from, const fs::path& to,
                            bool fromFile, std::string* error) {
  // Only lines in memory go here; another table's journal stays on the disk.
  std::erase_if(pending_, [&from](const auto& entry) { return entry.first != from; });
  const auto lines = pending_.find(from);
  const fs::path source = EchoFilePath(from);
  std::error_code ec;
  const bool hadFile = fromFile && fs::exists(source, ec);
  if (!hadFile && lines == pending_.end()) return true;
  std::string text;
  if (hadFile && !ReadWholeFile(source, text, error)) return false;
  std::vector<std::string> more;
  // A journalling log keeps its lines there rather than in memory.
  if (journalLines_ && !ReadEchoJournal(from, more, error)) return false;
  if (lines != pending_.end()) more.insert(more.end(), lines->second.begin(), lines->second.end());
  std::set<std::string, std::less<>> names;
  for (const EventRowView row : table.Rows()) names.emplace(row[kNameColumn]);
  // The old text was read whole before this, so from and to may name the same table.
  if (!WriteFileReplacing(EchoFilePath(to), EchoesOfEvents(JoinEchoLines(text, more), names),
                          error)) {
    return false;
  }
  // The journal is named after from, so that one goes even when the file was written beside to.
  if (journalLines_) RemoveEchoJournal(from);
  if (lines != pending_.end()) pending_.erase(lines);
  return true;
}

bool WriteEchoesOfTable(EventLog& log, std::string* echoError) {
  EchoLog* echoes = log.Echoes();
  if (!echoes) return true;
  const fs::path path = log.Identity().TablePath();
  std::string reason;
  if (echoes->WriteForTable(log.Table(), path, path, /*fromFile=*/true, &reason)) return true;
  if (echoError) *echoError = EchoFilePath(path).string() + " could not be written: " + reason;
  return false;
}

}  // namespace sky
