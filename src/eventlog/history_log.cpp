/*
 * Builds the dated history lines and appends them to the history file of a table's folder. The
 * Format functions only make UTF-8 text without a line end; the writing functions pass through
 * AppendHistoryLine, which adds the header and line ends and converts to the file's code page.
 * FolderHistory joins the two for callers that know only a label: it supplies the folder, the time
 * and a place for failures.
 */
#include "eventlog/history_log.h"

#include <cstdio>
#include <utility>

#include "common/cp1251.h"
#include "common/padded_text.h"
#include "common/plain_text.h"
#include "common/safe_file.h"

namespace sky {
namespace {

constexpr char kHeader[] = "Время по Гринвичу.";

// Day, month and year, hour and minute as every history line shows them.
std::string DateText(const UtcTime& time) {
  // Blanks fill the short numbers, so 5 March 2024, 07:09 reads " 5. 3.2024 в  7 ч.  9 мин." and
  // the dates keep one width.
  return BlankPadded(time.day, 2) + "." + BlankPadded(time.month, 2) + "." +
         BlankPadded(time.year, 4) + " в " + BlankPadded(time.hour, 2) + " ч. " +
         BlankPadded(time.minute, 2) + " мин.";
}

bool AppendHistoryLine(const std::filesystem::path& folder, const std::string& line,
                       std::string* error) {
  const auto path = folder / kHistoryFileName;
  std::string text;
  std::error_code code;
  // The header is added only when the file is known to be absent. If the check itself fails the
  // line goes in without it, so an existing file does not get a second header in its middle.
  if (!std::filesystem::exists(path, code) && !code) {
    text = kHeader;
    text += kLineEnd;
  }
  text += line;
  text += kLineEnd;
  // Header and line go out in one append, converted together.
  return AppendToFile(path, Utf8ToCp1251(text), error);
}

}  // namespace

std::string_view HistoryLabelText(HistoryLabel label) {
  switch (label) {
    case HistoryLabel::kStart:
      return "Запуск - ";
    case HistoryLabel::kAutoSave:
      return "Автосохранение - ";
    case HistoryLabel::kShutdown:
      return "Выключение - ";
  }
  // Reached only by a value outside the enumeration; such a line starts with its date.
  return "";
}

std::string FormatHistoryLine(HistoryLabel label, const UtcTime& time) {
  return std::string(HistoryLabelText(label)) + DateText(time);
}

bool AppendHistory(const std::filesystem::path& folder, HistoryLabel label, const UtcTime& time,
                   std::string* error) {
  return AppendHistoryLine(folder, FormatHistoryLine(label, time), error);
}

std::string FormatLostAudioLine(const UtcTime& time, double lostSeconds) {
  char seconds[32];
  // Rounded to whole seconds: 2.6 gives "3" and 0.4 gives "0".
  std::snprintf(seconds, sizeof seconds, "%.0f", lostSeconds);
  return "Потеря звука - " + DateText(time) + ", " + seconds + " с";
}

bool AppendLostAudioHistory(const std::filesystem::path& folder, const UtcTime& time,
                            double lostSeconds, std::string* error) {
  return AppendHistoryLine(folder, FormatLostAudioLine(time, lostSeconds), error);
}

std::string FormatNewMonthLine(const UtcTime& time, std::string_view tableFileName) {
  return "Новый месяц - " + DateText(time) + ", таблица " + std::string(tableFileName);
}

std::string FormatFileSavingLine(const UtcTime& time, bool saving, uint64_t freeBytes) {
  // The shift divides by 1048576 and drops the rest: 1572864 bytes, which is 1.5 MiB, show as 1.
  return std::string(saving ? "Аудио файлы записываются снова - "
                            : "Аудио файлы не записываются - ") +
         DateText(time) + ", свободно " + std::to_string(freeBytes >> 20) + " МБ";
}

std::string FormatWarningLine(const UtcTime& time, std::string_view text) {
  return "Предупреждение - " + DateText(time) + ": " + std::string(text);
}

std::string FormatTableProblemLine(const UtcTime& time, std::string_view text) {
  return "Ошибка таблицы - " + DateText(time) + ", " + std::string(text);
}

bool AppendHistoryText(const std::filesystem::path& folder, const std::string& line,
                       std::string* error) {
  return AppendHistoryLine(folder, line, error);
}

FolderHistory::FolderHistory(const Clock& clock,
                             std::function<std::filesystem::path()> currentFolder,
                             std::function<void(const std::string&)> onFailure)
    : clock_(clock), currentFolder_(std::move(currentFolder)), onFailure_(std::move(onFailure)) {}

void FolderHistory::AppendHistory(HistoryLabel label) {
  std::string error;
  // The folder is asked for at each line, so a table saved elsewhere takes its later lines along.
  // The sky:: is needed because the member of the same name hides the free function.
  if (!sky::AppendHistory(currentFolder_(), label, clock_.NowUtc(), &error) && onFailure_) {
    onFailure_(error);
  }
}

}  // namespace sky
