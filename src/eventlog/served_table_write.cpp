/*
 * Clones the rows, writes the clone on a second thread and runs the caller's wait until that
 * thread sets an atomic flag, while a listener registered for the same span records whether the
 * table moved on.
 */
#include "eventlog/served_table_write.h"

#include <atomic>
#include <thread>

#include "eventlog/table_file.h"

namespace sky {
namespace {

// Notes any change of the table; told on the host's thread (inside the workers' calls).
class ChangeNote final : public EventTableListener {
 public:
  explicit ChangeNote(EventTable& table) : table_(table) { table_.AddListener(this); }
  ~ChangeNote() override { table_.RemoveListener(this); }
  ChangeNote(const ChangeNote&) = delete;
  ChangeNote& operator=(const ChangeNote&) = delete;
  void TableChanged(const TableChange&) override { changed = true; }
  bool changed = false;

 private:
  EventTable& table_;
};

}  // namespace

ServedWrite WriteTableServing(EventTable& table, const std::filesystem::path& path,
                              const ServingWait& wait, std::string* error) {
  const EventRows rows = table.Rows().Clone();
  const ChangeNote note(table);
  ServedWrite result;
  std::string reason;
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    result.written = WriteTableCopy(rows, path, &reason);
    finished.store(true);
  });
  wait([&finished] { return finished.load(); });
  // The join comes before result.written and reason are read, so the writer's last store to either
  // is visible here without a lock.
  writer.join();
  result.changedMeanwhile = note.changed;
  if (error) *error = reason;
  return result;
}

}  // namespace sky
