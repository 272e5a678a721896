#include "statistics/table_rows_file.h"

#include "common/safe_file.h"
#include "eventlog/table_file.h"
#include "eventlog/table_load_message.h"

namespace sky {

bool ReadTableRows(const std::filesystem::path& path, EventRows& rows, std::string& message) {
  std::string image;
  std::string reason;
  if (!ReadWholeFile(path, image, &reason, kMaxTableFileBytes)) {
    // The callers name the file; the reason does not name it again.
    if (const std::string named = path.string() + ": "; reason.starts_with(named)) {
      reason.erase(0, named.size());
    }
    message = TableLoadLine(LoadStatus::CannotOpen, reason);
    return false;
  }
  EventRows read;
  switch (ParseTableImage(image, read)) {
    case TableImageStatus::Ok:
      rows = std::move(read);
      return true;
    case TableImageStatus::NoRecords:
      message = TableLoadLine(LoadStatus::NoRecords, reason);
      return false;
    case TableImageStatus::TooShort:
      message = TableLoadLine(LoadStatus::TooShort, reason);
      return false;
    case TableImageStatus::Damaged:
      message = TableLoadLine(LoadStatus::Damaged, reason);
      return false;
  }
  return false;
}

}  // namespace sky
