// Event names and the fields read from them: any text is a name or is refused, the readers of
// its fields either give a value or throw their own error, and no name becomes a path unless it
// has the event-name form.
#include <string>
#include <vector>

#include "eventlog/event_name.h"
#include "fuzz_input.h"
#include "statistics/csv_export.h"
#include "statistics/event_time_error.h"
#include "statistics/event_time_fields.h"
#include "statistics/hourly_counts.h"

namespace {

template <typename Call>
void Tolerant(Call call) {
  try {
    call();
  } catch (const sky::EventTimeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace sky;
  const std::string name(fuzz::Text(bytes, size));
  const bool isName = IsEventName(name);
  const auto fields = ParseEventName(name);
  fuzz::Require(fields.has_value() == isName, "the parser and the form agree");
  const auto path = AudioFilePath("/audio", name);
  fuzz::Require(path.has_value() == isName, "only an event name becomes a path");
  if (path) {
    fuzz::Require(path->parent_path() == "/audio", "an event's file stays in its folder");
  }

  Tolerant([&] { ParseEventInteger(name); });
  Tolerant([&] { GetHour(name); });
  Tolerant([&] { getyear(name); });
  Tolerant([&] { getmounth(name); });
  Tolerant([&] { getday(name); });
  Tolerant([&] { EventDateText(name); });
  Tolerant([&] { TwoDigitHour(EventDateHourText(name)); });
  Tolerant([&] { EventMinute(name); });
  Tolerant([&] { ParseEventStart(name); });

  // The same bytes as every cell of a row: the CSV export takes them or refuses the row.
  const std::vector<EventRow> rows = {{name, name, name, name}};
  Tolerant([&] {
    const std::string csv = EventsCsv(rows, "/nonexistent-skyecholog-fuzz");
    // The row's first cell, after the header line and an opening quote.
    size_t first = csv.find("\r\n") + 2;
    if (first < csv.size() && csv[first] == '"') ++first;
    fuzz::Require(first >= csv.size() ||
                      std::string_view("=@\t\r").find(csv[first]) == std::string_view::npos,
                  "no cell starts a formula");
  });
  return 0;
}
