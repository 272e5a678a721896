#include "statistics/table_rows_file.h"

#include "common/safe_file.h"
#include "eventlog/table_file.h"

namespace sky {

bool ReadTableRows(const std::filesystem::path& path, std::vector<EventRow>& rows,
                   std::string& message) {
  std::string image;
  std::string reason;
  if (!ReadWholeFile(path, image, &reason, kMaxTableFileBytes)) {
    message =
        "Ошибка при открытии Файла! Возможно, файл  занят другим приложением. (" + reason + ")";
    return false;
  }
  std::vector<EventRow> read;
  switch (ParseTableImage(image, read)) {
    case TableImageStatus::Ok:
      rows = std::move(read);
      return true;
    case TableImageStatus::NoRecords:
      message =
          "Ошибка в структуре файла: Количество записей в файле - 0, невозможно открыть файл.";
      return false;
    case TableImageStatus::TooShort:
    case TableImageStatus::Damaged:
      message = "Ошибка чтения файла: Невозможно открыть файл";
      return false;
  }
  return false;
}

}  // namespace sky
