/*
 * Turns a load status into words, either for a message box or for one line. The line is built from
 * the box's own message, except for kCannotOpen, which is put together from the same constants so
 * that it can leave out the form name and add the system's reason.
 */
#include "eventlog/table_load_message.h"

namespace sky {
namespace {

constexpr std::string_view kOpenFailedCaption = "Ошибка при открытии Файла!";
constexpr std::string_view kOpenFailedText = "Возможно, файл  занят другим приложением.";
constexpr std::string_view kReadErrorCaption = "Ошибка чтения файла";
constexpr std::string_view kReadErrorText = "Невозможно открыть файл";
constexpr std::string_view kNoRecordsCaption = "Ошибка в структуре файла";
constexpr std::string_view kNoRecordsText =
    "Количество записей в файле - 0, невозможно открыть файл.";

}  // namespace

UserMessage TableLoadMessage(LoadStatus status) {
  switch (status) {
    case LoadStatus::kLoaded:
      break;
    case LoadStatus::kCannotOpen:
      return {std::string(kOpenFailedText), std::string(kOpenFailedCaption) + " Form1",
              MessageIcon::kError};
    case LoadStatus::kTooShort:
    case LoadStatus::kDamaged:
      return {std::string(kReadErrorText), std::string(kReadErrorCaption), MessageIcon::kError};
    case LoadStatus::kNoRecords:
      return {std::string(kNoRecordsText), std::string(kNoRecordsCaption), MessageIcon::kWarning};
  }
  // kLoaded lands here with empty text and caption, from which TableLoadLine would make a bare ":
  // ", so that line has meaning only for a failed load.
  return {};
}

std::string TableLoadLine(LoadStatus status, std::string_view systemReason) {
  if (status == LoadStatus::kCannotOpen) {
    return std::string(kOpenFailedCaption) + " " + std::string(kOpenFailedText) + " (" +
           std::string(systemReason) + ")";
  }
  const UserMessage message = TableLoadMessage(status);
  return message.caption + ": " + message.text;
}

}  // namespace sky
