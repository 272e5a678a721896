#include "cli/record_table_writer.h"

#include <utility>

#include "eventlog/echo_log.h"

namespace sky {

RecordTableWriter::RecordTableWriter(EventLog& log, LockedSyncCall& sync,
                                     std::unique_lock<std::mutex>*& held,
                                     std::function<RowJournal*()> journal, DurabilityRounds* rounds)
    : log_(log), sync_(sync), held_(held), journal_(std::move(journal)), rounds_(rounds) {}

std::size_t RecordTableWriter::EventCount() const {
  const int32_t count = log_.Table().EventCount();
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool RecordTableWriter::TableSaved() const { return log_.Table().TableSaved(); }

std::string RecordTableWriter::TableName() const { return log_.Identity().TableName(); }

bool RecordTableWriter::WriteCurrentTable() {
  lastError_.clear();
  if (!log_.MayReplaceOwnFile(&lastError_)) return false;
  const std::filesystem::path path = log_.Identity().TablePath();
  const int32_t count = log_.Table().EventCount();
  RowJournal* journal = journal_();
  const uint64_t journalled = journal ? journal->Size() : 0;
  // A station may move to another month's table meanwhile: the write is then given up (the
  // month left is written with its journal anyway).
  const RowReader readRows = [&](const std::function<void()>& read) {
    auto lock = sync_.Lock();
    if (log_.Identity().TablePath() != path) return false;
    read();
    return true;
  };
  if (held_) held_->unlock();
  // Every file that a row up to count names was given to the rounds before its row came.
  if (rounds_) rounds_->RoundNow();
  const bool written = WriteTableRows(log_.Table(), count, path, readRows, &lastError_);
  if (held_) held_->lock();
  if (!written) return false;
  if (log_.Identity().TablePath() == path) log_.NoteOwnFileWritten();
  writtenPath_ = path;
  writtenCount_ = count;
  if (log_.Identity().TablePath() == path && journal_() == journal && journal) {
    std::string error;
    if (!journal->DropFirst(journalled, &error)) lastError_ = error;
  }
  // The tone detector's lines go with the table, so that a month of them never waits in memory;
  // those that cannot be written stay in their journal for the next save.
  if (EchoLog* echoes = log_.Echoes()) echoes->WriteAll(log_.Identity().TablePath());
  return true;
}

void RecordTableWriter::MarkTableSaved() {
  if (log_.Identity().TablePath() == writtenPath_ && log_.Table().EventCount() == writtenCount_) {
    log_.Table().SetTableSaved(true);
  }
}

}  // namespace sky
