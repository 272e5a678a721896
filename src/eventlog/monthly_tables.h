// A station folder that keeps one table a UTC month: DIR/YYYY-MM.evt with its audio folder
// DIR/YYYY-MM. The recording moves from one month's table to the next at the first event of the
// new month; the old table is written first, and a month whose table exists is appended to.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "eventlog/event_log.h"
#include "eventlog/recording_claim.h"

namespace sky {

// "2026-12.evt".
std::string MonthTableFileName(int year, int month);

class MonthlyTables {
 public:
  struct Reports {
    // A new month's table was made current (not at the first Enter of the run).
    std::function<void(const std::string& tableFileName)> monthBegun;
    // What the user should know: a failed move, leftovers removed, a folder made anew.
    std::function<void(const std::string& text)> notice;
  };

  // log and the folder must outlive this object.
  MonthlyTables(EventLog& log, std::filesystem::path folder, Reports reports);

  // Main thread before recording, and the host's side during it: makes the table of the month
  // current unless it is already. The current table is written first when it has unsaved rows;
  // the month's table is opened when it exists, else begun empty with its audio folder, and
  // its folder is claimed for the recording. On any failure the current table stays current
  // (nothing is lost; a later call tries again) and false is returned with the reason.
  bool Enter(int year, int month, std::string* error = nullptr);

  bool HasTable() const { return claim_ != nullptr; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  bool OpenOrBegin(const std::filesystem::path& path, std::string* error);

  EventLog& log_;
  const std::filesystem::path folder_;
  Reports reports_;
  int year_ = 0;
  int month_ = 0;
  std::unique_ptr<RecordingClaim> claim_;
};

}  // namespace sky
