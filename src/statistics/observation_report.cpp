#include "statistics/observation_report.h"

#include <cstdint>

#include "common/cp1251.h"
#include "common/padded_text.h"
#include "common/plain_text.h"
#include "common/safe_file.h"
#include "eventlog/table_identity.h"
#include "statistics/event_time_error.h"
#include "statistics/event_time_fields.h"

namespace sky {
namespace {

constexpr std::string_view kRule = " --------------------------------------------------- ";

size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

void DateLine(std::string& out, std::string_view date) {
  out += "|                     ";
  out += date;
  const size_t width = CharacterCount(date);
  if (width < 21) out.append(21 - width, ' ');
  Line(out, "         |");
}

void HourLine(std::string& out, std::string_view dateAndHour, uint64_t count) {
  const std::string hh = TwoDigitHour(dateAndHour);
  // Widened first: the hour field of a name from a file may be the largest 32-bit value.
  const int64_t next = int64_t{ParseEventInteger(hh)} + 1;
  out += "|      ";
  out += hh;
  out += ".00-";
  out += (next < 10 ? "0" : "") + std::to_string(next);
  out += ".00        |         ";
  AppendRightAligned(out, std::to_string(count), 3);
  Line(out, "             |");
}

void Heading(std::string& out, std::string_view tableFileName) {
  Line(out, "Программа не учитывает возможные перерывы в записи.  ");
  Line(out, "Также не учитываются часовые интервалы с 0-вым ");
  Line(out, "количеством сигналов.");
  Line(out, "");
  out += "  Отчет о наблюдениях по файлу - ";
  Line(out, tableFileName);
  Line(out, "");
  Line(out, kRule);
  Line(out, "| Интервал патрулирования | Количество сигналов     |");
  Line(out, kRule);
}

}  // namespace

ReportText BuildObservationReport(const EventRows& rows, std::string_view tableFileName) {
  std::string text;
  std::string error;
  if (!rows.empty()) {
    text.reserve(rows.size() * 8 + 1024);
    try {
      std::string current = EventDateHourText(rows[0][kNameColumn]);
      std::string currentDate = EventDateText(rows[0][kNameColumn]);
      uint64_t count = 0;
      Heading(text, tableFileName);
      DateLine(text, currentDate);
      Line(text, kRule);
      for (size_t j = 0; j < rows.size(); ++j) {
        const std::string_view name = rows[j][kNameColumn];
        // Most rows continue the current hour: compare in place before building any text.
        const std::string_view rowHour = std::string_view(name).substr(0, current.size());
        if (rowHour == current && name.size() > current.size() && name[current.size()] == '-' &&
            name.find('-', current.size() + 1) == std::string::npos) {
          ++count;
        } else {
          const std::string next = EventDateHourText(name);
          if (next == current) {
            ++count;
          } else {
            HourLine(text, current, count);
            current = next;
            count = 1;
            std::string date = EventDateText(name);
            if (date != currentDate) {
              currentDate = std::move(date);
              Line(text, kRule);
              DateLine(text, currentDate);
              Line(text, kRule);
            }
          }
        }
        if (j + 1 == rows.size()) {
          HourLine(text, current, count);
          Line(text, kRule);
        }
      }
    } catch (const EventTimeError& e) {
      error = e.what();
    }
  }
  return {Utf8ToCp1251(text), error};
}

std::filesystem::path ObservationReportPath(const std::filesystem::path& tableDir,
                                            std::string_view tableFileName) {
  return tableDir / (AudioFolderName(tableFileName) + ".rep");
}

ReportResult WriteObservationReport(const EventRows& rows,
                                    const std::filesystem::path& tableDir,
                                    std::string_view tableFileName) {
  ReportResult result;
  if (rows.empty()) return result;
  result.path = ObservationReportPath(tableDir, tableFileName);
  const std::string shownName = AudioFolderName(tableFileName) + ".rep";
  const ReportText report = BuildObservationReport(rows, tableFileName);
  if (!WriteFileReplacing(result.path, report.bytes, &result.reason)) {
    result.status = ReportStatus::kCannotOpen;
    result.message = "Невозможно открыть " + shownName;
    result.caption = "Ошибка при открытии файла!";
    return result;
  }
  if (!report.complete()) {
    result.status = ReportStatus::kBadRow;
    result.message = report.error;
    return result;
  }
  result.status = ReportStatus::kWritten;
  result.message = "Отчет о наблюдениях сохранен в файле " + shownName;
  result.caption = "Внимание!";
  return result;
}

}  // namespace sky
