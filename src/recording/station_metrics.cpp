/*
 * Renders a station's figures as Prometheus text and keeps the small state behind them: events per
 * UTC hour and the time of the next rewrite. FormatStationMetrics appends one metric after another
 * to a single string; Sample makes a value line and Metric puts the header lines before it. It
 * reads only the struct it is given, so the totals from EventHourCount must be in there
 * beforehand. EventHourCount and MetricsSchedule hold plain fields without a lock.
 */
#include "recording/station_metrics.h"

#include <cmath>
#include <cstdio>

namespace sky {
namespace {

// sample must be complete lines, each with its line end; it may hold several. help goes out
// unescaped, so it must not contain a line break or a backslash.
void Metric(std::string& out, std::string_view name, std::string_view type, std::string_view help,
            const std::string& sample) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
  out += sample;
}

std::string Sample(std::string_view name, std::string_view labels, double value) {
  char number[64];
  // Whole numbers below 1e15 are exact in a double and print as plain digits: 3 gives "3". Others
  // get 17 significant digits, enough to read back the same double.
  if (std::floor(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(number, sizeof number, "%.0f", value);
  } else {
    std::snprintf(number, sizeof number, "%.17g", value);
  }
  std::string line(name);
  if (!labels.empty()) {
    line += '{';
    line += labels;
    line += '}';
  }
  line += ' ';
  line += number;
  line += '\n';
  return line;
}

}  // namespace

std::string FormatStationMetrics(const StationMetrics& m) {
  std::string out;
  auto one = [&out](std::string_view name, std::string_view type, std::string_view help,
                    double value) { Metric(out, name, type, help, Sample(name, {}, value)); };
  one("skyecholog_events_total", "counter", "Events counted since the program started.",
      static_cast<double>(m.eventsTotal));
  one("skyecholog_events_current_hour", "gauge", "Events that started in the current UTC hour.",
      static_cast<double>(m.eventsThisHour));
  one("skyecholog_audio_lost_seconds_total", "counter",
      "Seconds of audio dropped because the recorder fell behind.", m.lostAudioSeconds);
  one("skyecholog_trigger_level", "gauge", "Trigger level on the magnitude scale (1..127).",
      m.triggerLevel);
  one("skyecholog_input_peak_level", "gauge",
      "Highest input level of the last minute on the magnitude scale (0..128).", m.peakInputLevel);
  // Both reasons share one header, as the format allows only one TYPE line per name; calling one()
  // twice would repeat it.
  Metric(out, "skyecholog_files_not_written_total", "counter",
         "Event audio files not written, by reason.",
         Sample("skyecholog_files_not_written_total", "reason=\"disk_guard\"",
                static_cast<double>(m.filesHeldBack)) +
             Sample("skyecholog_files_not_written_total", "reason=\"write_error\"",
                    static_cast<double>(m.filesFailed)));
  one("skyecholog_table_problems_total", "counter",
      "Tables that could not be used as they were (set aside when damaged, or not entered).",
      static_cast<double>(m.tableProblems));
  one("skyecholog_held_events", "gauge",
      "Events held in memory because their table cannot be entered.",
      static_cast<double>(m.heldEvents));
  // Tests presence, not value: a measured 0 is still written.
  if (m.freeBytes) {
    one("skyecholog_free_bytes", "gauge", "Bytes free on the file system of the audio folder.",
        static_cast<double>(*m.freeBytes));
  }
  if (m.lastEventStart) {
    one("skyecholog_last_event_timestamp_seconds", "gauge",
        "Start of the last event (UTC minute), in seconds since 1970.",
        static_cast<double>(*m.lastEventStart));
  }
  one("skyecholog_start_time_seconds", "gauge", "Time the program started, in seconds since 1970.",
      static_cast<double>(m.startTime));
  if (m.rejected) {
    // Indexed in step with m.rejected, so order and length must match that array.
    const char* classes[] = {"aircraft", "lightning", "burst", "other"};
    std::string samples;
    for (size_t i = 0; i < m.rejected->size(); ++i) {
      samples += Sample("skyecholog_rejected_interference_total",
                        std::string("class=\"") + classes[i] + "\"",
                        static_cast<double>((*m.rejected)[i]));
    }
    Metric(out, "skyecholog_rejected_interference_total", "counter",
           "Lines near the tone the tone detector did not count as echoes, by class.", samples);
  }
  return out;
}

void EventHourCount::Add(const UtcTime& start) {
  UtcTime minute = start;
  minute.second = 0;
  minute.millisecond = 0;
  const int64_t seconds = UnixSecondsFromUtc(minute);
  const int64_t hour = seconds / 3600;
  ++total_;
  if (hour == hour_) {
    ++inHour_;
  } else if (hour > hour_) {
    // A later hour restarts the count. With starts at 10:59, 11:00 and 10:58, the last adds to the
    // total only, and inHour_ stays 1.
    hour_ = hour;
    inHour_ = 1;
  }
  // The event added last, even if it started before an earlier one.
  lastStart_ = seconds;
}

uint64_t EventHourCount::InHourOf(const UtcTime& now) const {
  UtcTime t = now;
  t.minute = 0;
  t.second = 0;
  t.millisecond = 0;
  // A count left from another hour reads as 0 without being reset, so this can stay const.
  return UnixSecondsFromUtc(t) / 3600 == hour_ ? inHour_ : 0;
}

bool MetricsSchedule::TakeIfDue(TimePoint now, bool force) {
  if (!force && now < next_) return false;
  // Counted from now, not from the missed due time: due at 60 s but called at 75 s, the next is at
  // 135 s. A forced rewrite moves it too.
  next_ = now + kPeriod;
  return true;
}

}  // namespace sky
