#include "eventlog/monthly_tables.h"

#include <system_error>
#include <utility>

#include "common/padded_text.h"
#include "eventlog/table_file.h"

namespace sky {

namespace fs = std::filesystem;

std::string MonthTableFileName(int year, int month) {
  return ZeroPadded(year, 4) + "-" + ZeroPadded(month, 2) + ".evt";
}

MonthlyTables::MonthlyTables(EventLog& log, fs::path folder, Reports reports)
    : log_(log), folder_(std::move(folder)), reports_(std::move(reports)) {}

namespace {

void Tell(const std::function<void(const std::string&)>& to, const std::string& text) {
  if (to) to(text);
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

bool MonthlyTables::Enter(int year, int month, std::string* error) {
  if (claim_ && year == year_ && month == month_) return true;
  const std::string fileName = MonthTableFileName(year, month);
  const fs::path path = folder_ / fileName;
  const bool first = claim_ == nullptr;
  if (!first && !log_.Table().TableSaved()) {
    std::string reason;
    if (!WriteTable(log_.Table(), log_.Identity().TablePath(), &reason)) {
      return Fail(error, log_.Identity().TablePath().string() +
                             " could not be written, so its events stay in it for now: " + reason);
    }
    log_.Table().SetTableSaved(true);
  }
  const fs::path previous = log_.Identity().TablePath();
  if (!OpenOrBegin(path, error)) {
    // The previous month's table was just written: take it up again.
    if (!first) {
      std::string ignored;
      OpenOrBegin(previous, &ignored);
    }
    return false;
  }
  RecordingClaim::Result claimed = RecordingClaim::Take(log_.Identity());
  if (!claimed.claim) {
    if (!first) {
      std::string ignored;
      OpenOrBegin(previous, &ignored);
    }
    return Fail(error, claimed.error);
  }
  if (claimed.leftoversRemoved > 0) {
    Tell(reports_.notice,
         "removed " + std::to_string(claimed.leftoversRemoved) +
             " unfinished files that an earlier recording left when it was killed");
  }
  claim_ = std::move(claimed.claim);
  year_ = year;
  month_ = month;
  if (!first && reports_.monthBegun) reports_.monthBegun(fileName);
  return true;
}

bool MonthlyTables::OpenOrBegin(const fs::path& path, std::string* error) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return Fail(error, path.string() + ": not a table file");
    // A damaged table makes the log the unnamed one, whose folder that creates: taken back.
    const fs::path unnamedFolder = UnnamedTableIdentity(log_.Identity().StartDir).AudioFolder;
    const bool unnamedFolderExisted = fs::is_directory(unnamedFolder, ec);
    const OpenResult opened = log_.OpenTable(path);
    if (!opened.ok) {
      if (!unnamedFolderExisted) fs::remove(unnamedFolder, ec);
      std::string text =
          path.string() + ": " + opened.load.message.caption + ": " + opened.load.message.text;
      if (!opened.load.systemReason.empty()) text += " (" + opened.load.systemReason + ")";
      return Fail(error, text);
    }
    if (opened.missingFolderWarning) Tell(reports_.notice, *opened.missingFolderWarning);
    if (opened.folderError) return Fail(error, opened.folderError->Text());
    return true;
  }
  TableIdentity identity = log_.Identity();
  identity.TableDir = path.parent_path();
  identity.TableFileName = path.filename().string();
  identity.AudioFolder = identity.TableDir / AudioFolderName(identity.TableFileName);
  if (const auto folderError = EnsureFolder(identity.AudioFolder)) {
    return Fail(error, folderError->Text());
  }
  log_.SetIdentity(identity);
  log_.Table().Clear();
  return true;
}

}  // namespace sky
