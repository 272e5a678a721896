// The history log "Skyecholog.hst": one dated UTC line for every start of the program, every
// auto-save and every scheduled shutdown, appended to the file in the current table's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace sky {

inline constexpr char kHistoryFileName[] = "Skyecholog.hst";

enum class HistoryLabel { kStart, kAutoSave, kShutdown };

// The line's label, UTF-8: "Запуск - ", "Автосохранение - " or "Выключение - ".
std::string_view HistoryLabelText(HistoryLabel label);

// One dated line, UTF-8, without its line end: the label, then day, month and year, hour and
// minute right-aligned in 2, 2, 4, 2 and 2 places, padded with blanks.
std::string FormatHistoryLine(HistoryLabel label, const UtcTime& time);

// Appends the line (code page 1251, CR LF) to folder/Skyecholog.hst; a new file first gets the
// header line "Время по Гринвичу.". False with the reason when the file cannot be written; the
// caller goes on without the line. Main thread.
bool AppendHistory(const std::filesystem::path& folder, HistoryLabel label, const UtcTime& time,
                   std::string* error = nullptr);

// A line for audio the input dropped because the recorder fell behind, dated when it was noticed:
// "Потеря звука - " and the date as above, then ", N с" with the lost seconds.
std::string FormatLostAudioLine(const UtcTime& time, double lostSeconds);
bool AppendLostAudioHistory(const std::filesystem::path& folder, const UtcTime& time,
                            double lostSeconds, std::string* error = nullptr);

// A station's lines, dated as above: the table of a new month begun ("Новый месяц - " DATE
// ", таблица " FILE), and event files no longer written because the disk is nearly full
// ("Аудио файлы не записываются - " DATE ", свободно N МБ") or written again ("Аудио файлы
// записываются снова - " DATE ", свободно N МБ"), free space in whole MiB rounded down.
std::string FormatNewMonthLine(const UtcTime& time, std::string_view tableFileName);
std::string FormatFileSavingLine(const UtcTime& time, bool saving, uint64_t freeBytes);
// A problem met on the way that did not stop the program: "Предупреждение - " DATE ": " TEXT.
std::string FormatWarningLine(const UtcTime& time, std::string_view text);
// A table that could not be used as it was ("Ошибка таблицы - " DATE ", " and what became of
// its events).
std::string FormatTableProblemLine(const UtcTime& time, std::string_view text);
// Appends any dated line made above.
bool AppendHistoryText(const std::filesystem::path& folder, const std::string& line,
                       std::string* error = nullptr);

// Where the auto-save and shutdown steps put their lines.
class HistorySink {
 public:
  virtual ~HistorySink() = default;
  // Main thread.
  virtual void AppendHistory(HistoryLabel label) = 0;
};

// The history file of whatever folder holds the current table at the moment of the line, dated
// by the clock (which must outlive it). A line that cannot be written goes to onFailure (when
// given) and is lost.
class FolderHistory final : public HistorySink {
 public:
  FolderHistory(const Clock& clock, std::function<std::filesystem::path()> currentFolder,
                std::function<void(const std::string&)> onFailure = {});
  void AppendHistory(HistoryLabel label) override;

 private:
  const Clock& clock_;
  std::function<std::filesystem::path()> currentFolder_;
  std::function<void(const std::string&)> onFailure_;
};

}  // namespace sky
