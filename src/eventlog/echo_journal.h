// The tone detector's lines that a table's echoes file does not hold yet, each written as it is
// counted into a file of the recorder's own beside the table, NAME.echoes.csv.skyecholog-lines,
// and put on the disk then or, with durability rounds (durability_rounds.h), in the next round. A
// recorder killed before it wrote the echoes file (or a power cut) loses none of them: the next
// write of the echoes file takes them in, and the journal goes once the file holds them. Lines are
// those of the echoes file; a line cut short at the end (a kill in the middle of a write) is left
// out on reading.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/durability_rounds.h"
#include "common/safe_file.h"

namespace sky {

class EventTable;

std::filesystem::path EchoJournalPath(const std::filesystem::path& tablePath);

// Appends one line (without its line end) and syncs it, or leaves the sync to the next of rounds.
// False with the reason when it cannot. Whoever adds the measurements (the host's side of the
// recorder).
bool AppendEchoJournal(const std::filesystem::path& tablePath, std::string_view line,
                       std::string* error = nullptr, DurabilityRounds* rounds = nullptr);

// The whole lines of the journal, in their order; none when there is no journal. False (with
// the reason) when it exists but cannot be read.
bool ReadEchoJournal(const std::filesystem::path& tablePath, std::vector<std::string>& lines,
                     std::string* error = nullptr);

void RemoveEchoJournal(const std::filesystem::path& tablePath);

// Hands f each whole line of the journal in its order, reading it a piece at a time (a month's
// journal is tens of thousands of lines), until f returns false (then false). True when there
// is no journal; false (with the reason) when it exists but cannot be read.
bool ForEachEchoJournalLine(const std::filesystem::path& tablePath,
                            const std::function<bool(std::string_view)>& f,
                            std::string* error = nullptr);

// The lines of an echoes file's text (without its header) and then those of more that it does
// not have yet, with the header first: one file of both, each line once, in their order.
std::string JoinEchoLines(std::string_view text, const std::vector<std::string>& more);

// The same to sink, piece by piece, with the lines of the journal of the table at journalOf
// (when given) before those of more: neither the joined file nor the journal is held whole in
// memory. False when the sink failed, or (with the reason) when the journal could not be read.
bool JoinEchoLines(std::string_view text, const std::filesystem::path* journalOf,
                   const std::vector<std::string>& more, const ByteSink& sink,
                   std::string* error = nullptr);

// After a killed recording, once the table's rows are settled: the echoes file beside
// tablePath gets the lines of its journal that it lacks, cut down to the events of table and
// the rejected interference (EchoesOfEvents), and the journal goes. True when there is no
// journal; false (with the reason) when the file could not be written, the journal staying.
// Main thread.
bool SettleEchoJournal(const std::filesystem::path& tablePath, const EventTable& table,
                       std::string* error = nullptr);

}  // namespace sky
