// The tone detector's measurements beside a table: NAME.echoes.csv next to NAME.evt, one line
// per counted echo (with its event's name) and per rejected interference (without one), written
// whenever the table is written. Lines are kept here only until they are in their file, so a
// station's month of them does not stay in memory.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/durability_rounds.h"

namespace sky {

class EventLog;
class EventTable;

struct EchoLine {
  std::string name;  // the event's name, empty for rejected interference
  UtcTime start;     // to the millisecond
  double seconds = 0;
  double peakSnrDb = 0;
  double dopplerHz = 0;
  std::string kind;  // underdense, overdense, aircraft, lightning, burst or other
  bool kept = true;
};

inline constexpr char kEchoFileHeader[] =
    "name,start_utc,duration_s,peak_snr_db,doppler_hz,class,kept";

// NAME.echoes.csv for the table NAME.evt (the table's audio folder name and the suffix).
std::filesystem::path EchoFilePath(const std::filesystem::path& tablePath);

// One line of the file, without its line end: 5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.42,...
std::string FormatEchoLine(const EchoLine& line);

// An echoes file's text cut down to its header, the rejected interference and the events whose
// names are in names (a table's rows), in their order.
std::string EchoesOfEvents(std::string_view text, const std::set<std::string, std::less<>>& names);

class EchoLog {
 public:
  // journalLines: each line is journalled as it is added (echo_journal.h), for a recorder whose
  // rows are journalled too, and waits there, not in memory, for the next write (WriteFor) or
  // settling of the table. Without it, or when its journal cannot be written, a line waits in
  // memory. With rounds (which must outlive the log), the journal's syncs go in their next round.
  explicit EchoLog(bool journalLines = true, DurabilityRounds* rounds = nullptr)
      : journalLines_(journalLines), rounds_(rounds) {}

  // The host's side (the main thread, or under the workers' lock): a line for the table at
  // tablePath, the table its event's row went to.
  void Add(const std::filesystem::path& tablePath, const EchoLine& line);
  // After the table at tablePath was written: its file gets the lines not yet in it (those of
  // its journal, a killed recording's too, and those added since), after the ones it had (a new
  // file begins with the header), replaced in one step; the journal goes. False with the reason
  // when it could not be written; the lines are then kept for the next write.
  bool WriteFor(const std::filesystem::path& tablePath, std::string* error = nullptr);
  // WriteFor the table at current and for every other table with lines waiting (a station's
  // month just left). False when any could not be written; errors gets each reason.
  bool WriteAll(const std::filesystem::path& current, std::vector<std::string>* errors = nullptr);

  // The window's side, which holds one table at a time. A recording with the tone detector
  // begins on the table at tablePath: its writes carry an echoes file from now on, the header
  // alone while nothing was measured.
  void Begin(const std::filesystem::path& tablePath);
  // After table was written as `to` (it was `from` until then; they differ at the unnamed
  // table's first save): the echoes file beside `to` gets the lines of from's file (when
  // fromFile; a file another program left beside the unnamed table is not ours) and those
  // waiting for from, cut down to the events still in table. Nothing is written for a table
  // without either: one never recorded with the tone detector keeps its files as they are.
  // Lines waiting for any other table are dropped, as the rows of the table left unsaved were.
  // False with the reason when the file could not be written; the lines then wait.
  bool WriteForTable(const EventTable& table, const std::filesystem::path& from,
                     const std::filesystem::path& to, bool fromFile, std::string* error = nullptr);

 private:
  bool journalLines_;
  DurabilityRounds* rounds_;
  std::map<std::filesystem::path, std::vector<std::string>> pending_;
};

// The window's write of the echoes beside its table, just written to its own path
// (WriteForTable); true without an echo log. echoError gets why the file could not be written.
bool WriteEchoesOfTable(EventLog& log, std::string* echoError = nullptr);

}  // namespace sky
