/*
 * Turns event names, in row order, into a fixed-width text table with one line per hour, and saves
 * it. The builder keeps one hour open: Add raises its count while names stay in that hour,
 * otherwise prints it and opens the next, and Finish prints the last one. A name is compared only
 * with the open hour, so an hour that returns after another gets a second line. Text gathers as
 * UTF-8 and is converted to code page 1251 once, in Finish.
 */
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

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte Cyrillic letter
// counts as one. The columns are padded by this number because such a letter takes one byte in
// code page 1251.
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
  // A longer date is printed whole. Without the test the unsigned subtraction would wrap to a huge
  // padding.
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
  // The end of the interval does not wrap at midnight: hour 08 gives "08.00-09.00" and hour 23
  // gives "23.00-24.00".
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

ObservationReportBuilder::ObservationReportBuilder(std::string_view tableFileName)
    : tableFileName_(tableFileName) {}

void ObservationReportBuilder::Add(std::string_view name) {
  // After the first unreadable name nothing more is appended, so the text ends where the error
  // occurred.
  if (!error_.empty()) return;
  try {
    if (!started_) {
      // Both texts are taken before anything is printed, so an unreadable first name leaves no
      // heading behind. A first row that can be read goes on to the comparison below, which counts
      // it.
      current_ = EventDateHourText(name);
      currentDate_ = EventDateText(name);
      Heading(text_, tableFileName_);
      DateLine(text_, currentDate_);
      Line(text_, kRule);
      started_ = true;
    }
    // Most rows continue the current hour: compare in place before building any text.
    const std::string_view rowHour = name.substr(0, current_.size());
    // The shortcut needs the open hour's text, then a "-", and no further "-" after that. The size
    // test comes before the indexing, which would otherwise read past a name that ends with the
    // hour. Names of another shape are left to the full parse below.
    if (rowHour == current_ && name.size() > current_.size() && name[current_.size()] == '-' &&
        name.find('-', current_.size() + 1) == std::string::npos) {
      ++count_;
      return;
    }
    // Parsed before the open hour is printed. An unreadable name throws here, and as Finish prints
    // nothing after an error, the hour then open gets no line.
    std::string next = EventDateHourText(name);
    if (next == current_) {
      ++count_;
      return;
    }
    HourLine(text_, current_, count_);
    current_ = std::move(next);
    count_ = 1;
    std::string date = EventDateText(name);
    // The date is compared only once the hour has changed, which is enough because the hour's text
    // contains the date.
    if (date != currentDate_) {
      currentDate_ = std::move(date);
      Line(text_, kRule);
      DateLine(text_, currentDate_);
      Line(text_, kRule);
    }
  } catch (const EventTimeError& e) {
    error_ = e.what();
  }
}

ReportText ObservationReportBuilder::Finish() {
  if (started_ && error_.empty()) {
    HourLine(text_, current_, count_);
    Line(text_, kRule);
  }
  ReportText report{Utf8ToCp1251(text_), std::move(error_)};
  text_.clear();
  // A moved-from string has unspecified content, and Add ignores every row while error_ is not
  // empty.
  error_.clear();
  started_ = false;
  return report;
}

ReportText BuildObservationReport(const EventRows& rows, std::string_view tableFileName) {
  ObservationReportBuilder builder(tableFileName);
  for (const EventRowView row : rows) builder.Add(row[kNameColumn]);
  return builder.Finish();
}

std::filesystem::path ObservationReportPath(const std::filesystem::path& tableDir,
                                            std::string_view tableFileName) {
  return tableDir / (AudioFolderName(tableFileName) + ".rep");
}

ReportResult WriteObservationReport(const EventRows& rows, const std::filesystem::path& tableDir,
                                    std::string_view tableFileName) {
  // The default result is kNothingToDo; no file is created or replaced.
  if (rows.empty()) return {};
  return WriteReportText(BuildObservationReport(rows, tableFileName), tableDir, tableFileName);
}

ReportResult WriteReportText(const ReportText& report, const std::filesystem::path& tableDir,
                             std::string_view tableFileName) {
  ReportResult result;
  result.path = ObservationReportPath(tableDir, tableFileName);
  const std::string shownName = AudioFolderName(tableFileName) + ".rep";
  // Written before complete() is looked at, so a report that stopped at a bad row still reaches
  // the disk. If the write fails as well, the write failure is what gets reported.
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
