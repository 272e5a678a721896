// What a station tells its monitoring, as a text file in the Prometheus text exposition format
// (the format a node exporter's textfile collector reads): the values, and the counts of events
// in total and in the current UTC hour that go into them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace sky {

struct StationMetrics {
  uint64_t eventsTotal = 0;               // counted since the program started
  uint64_t eventsThisHour = 0;            // started in the current UTC hour
  double lostAudioSeconds = 0;            // dropped because the recorder fell behind
  int triggerLevel = 0;                   // 1..127
  uint32_t peakInputLevel = 0;            // the highest input level of the last minute, 0..128
  uint64_t filesHeldBack = 0;             // not written because the disk was nearly full
  uint64_t filesFailed = 0;               // not written because the write failed
  uint64_t tableProblems = 0;             // month tables not usable as they were
  uint64_t heldEvents = 0;                // rows in memory only: their table cannot be entered
  std::optional<uint64_t> freeBytes;      // on the audio folder's file system
  std::optional<int64_t> lastEventStart;  // Unix seconds of the last event's start minute
  int64_t startTime = 0;                  // Unix seconds of the program's start
  // With the tone detector: the interference it rejected, by class (aircraft, lightning, burst,
  // other), in that order.
  std::optional<std::array<uint64_t, 4>> rejected;
};

// Every metric with its # HELP and # TYPE lines, LF line ends, one sample each; a value that
// is not known (no event yet, free space not measured) is left out with its lines.
std::string FormatStationMetrics(const StationMetrics& metrics);

// Events counted by their start, for the totals above. Main thread (or wherever the rows are
// appended).
class EventHourCount {
 public:
  // An event that started at this minute (seconds 0).
  void Add(const UtcTime& start);
  uint64_t Total() const { return total_; }
  // Events that started in now's UTC hour.
  uint64_t InHourOf(const UtcTime& now) const;
  std::optional<int64_t> LastStart() const { return lastStart_; }

 private:
  uint64_t total_ = 0;
  int64_t hour_ = -1;  // Unix hour of the events counted in inHour_
  uint64_t inHour_ = 0;
  std::optional<int64_t> lastStart_;
};

// When the metrics file is rewritten: at the first chance, then a minute after each rewrite, so
// that a monitor that alerts on a stale file knows how old is too old. Main thread.
class MetricsSchedule {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds kPeriod{60};
  // True when a rewrite is due at now (or force); the next one is then due a period later.
  bool TakeIfDue(TimePoint now, bool force = false);
  TimePoint NextDue() const { return next_; }

 private:
  TimePoint next_{};
};

}  // namespace sky
