// The station's metrics text: every metric once, with its HELP and TYPE, read back by a strict
// reader of the exposition format; and the counts of events per hour that feed it.
#include "recording/station_metrics.h"

#include <gtest/gtest.h>

#include "support/fixed_time.h"
#include "support/prometheus_text.h"

namespace sky {
namespace {

using test::At;
using test::ReadPromText;

double Value(const test::PromText& text, const std::string& name) {
  const auto& family = text.families.at(name);
  EXPECT_EQ(family.samples.size(), 1u) << name;
  return family.samples.at(0).value;
}

TEST(StationMetrics, EveryMetricIsReadBackWithItsTypeAndValue) {
  StationMetrics m;
  m.eventsTotal = 44640;
  m.eventsThisHour = 17;
  m.lostAudioSeconds = 2.5;
  m.triggerLevel = 23;
  m.peakInputLevel = 128;
  m.filesHeldBack = 3;
  m.filesFailed = 1;
  m.tableProblems = 2;
  m.heldEvents = 5;
  m.freeBytes = uint64_t{5} << 40;
  m.lastEventStart = 1798761660;
  m.startTime = 1797929055;
  const auto text = ReadPromText(FormatStationMetrics(m));
  ASSERT_TRUE(text.ok()) << text.error;
  const struct {
    const char* name;
    const char* type;
    double value;
  } expected[] = {
      {"skyecholog_events_total", "counter", 44640},
      {"skyecholog_events_current_hour", "gauge", 17},
      {"skyecholog_audio_lost_seconds_total", "counter", 2.5},
      {"skyecholog_trigger_level", "gauge", 23},
      {"skyecholog_input_peak_level", "gauge", 128},
      {"skyecholog_table_problems_total", "counter", 2},
      {"skyecholog_held_events", "gauge", 5},
      {"skyecholog_free_bytes", "gauge", 5497558138880.0},
      {"skyecholog_last_event_timestamp_seconds", "gauge", 1798761660},
      {"skyecholog_start_time_seconds", "gauge", 1797929055},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(text.families.count(e.name));
    EXPECT_EQ(text.families.at(e.name).type, e.type);
    EXPECT_TRUE(text.families.at(e.name).help.has_value());
    EXPECT_EQ(Value(text, e.name), e.value);
  }
  const auto& files = text.families.at("skyecholog_files_not_written_total");
  EXPECT_EQ(files.type, "counter");
  ASSERT_EQ(files.samples.size(), 2u);
  std::map<std::string, double> byReason;
  for (const auto& s : files.samples) byReason[s.labels.at("reason")] = s.value;
  EXPECT_EQ(byReason["disk_guard"], 3);
  EXPECT_EQ(byReason["write_error"], 1);
  EXPECT_EQ(text.families.size(), std::size(expected) + 1);
}

TEST(StationMetrics, UnknownValuesAreLeftOutNotWrittenAsZero) {
  const auto text = ReadPromText(FormatStationMetrics(StationMetrics{}));
  ASSERT_TRUE(text.ok()) << text.error;
  EXPECT_FALSE(text.families.count("skyecholog_free_bytes"));
  EXPECT_FALSE(text.families.count("skyecholog_last_event_timestamp_seconds"));
  EXPECT_TRUE(text.families.count("skyecholog_events_total"));
}

// The reader the tests rely on must refuse what a scraper would misread.
TEST(PromTextReader, RefusesTextsAScraperWouldMisread) {
  const char* bad[] = {
      "a 1",                                    // no final line end
      "a 1\r\n",                                // carriage return
      "# TYPE a counter\na -1\n",               // negative counter
      "a 1\n# TYPE a gauge\n",                  // TYPE after its samples
      "# TYPE a gauge\n# TYPE a gauge\na 1\n",  // TYPE twice
      "# HELP a x\n# HELP a y\na 1\n",          // HELP twice
      "a 1\nb 1\na 2\n",                        // a family split in two
      "a 1\na 2\n",                             // the same sample twice
      "1a 1\n",                                 // bad metric name
      "a{b=\"1\" 1\n",                          // labels not closed
      "a{b=1} 1\n",                             // label value without quotes
      "a{b=\"1\",b=\"2\"} 1\n",                 // label twice
      "a one\n",                                // bad value
      "a\n",                                    // no value
      "# TYPE a meter\na 1\n",                  // unknown type
  };
  for (const char* text : bad) {
    EXPECT_FALSE(ReadPromText(text).ok()) << text;
  }
  const auto good = ReadPromText(
      "# a comment\n# HELP a x\\ny\n# TYPE a counter\na{b=\"q\\\"\"} 1 1700000000000\n\nb NaN\n");
  ASSERT_TRUE(good.ok()) << good.error;
  EXPECT_EQ(*good.families.at("a").help, "x\ny");
  EXPECT_EQ(good.families.at("a").samples.at(0).labels.at("b"), "q\"");
  EXPECT_EQ(good.families.at("b").type, "untyped");
}

TEST(EventHourCount, CountsTheCurrentHourAndForgetsItWhenTheHourMoves) {
  EventHourCount count;
  EXPECT_EQ(count.InHourOf(At(2026, 12, 31, 23, 59)), 0u);
  EXPECT_FALSE(count.LastStart());
  count.Add(At(2026, 12, 31, 22, 10));
  count.Add(At(2026, 12, 31, 23, 0));
  count.Add(At(2026, 12, 31, 23, 59));
  EXPECT_EQ(count.Total(), 3u);
  EXPECT_EQ(count.InHourOf(At(2026, 12, 31, 23, 30)), 2u);
  EXPECT_EQ(count.InHourOf(At(2027, 1, 1, 0, 0)), 0u);
  EXPECT_EQ(count.LastStart(), UnixSecondsFromUtc(At(2026, 12, 31, 23, 59)));
  count.Add(At(2027, 1, 1, 0, 0));
  EXPECT_EQ(count.InHourOf(At(2027, 1, 1, 0, 45)), 1u);
  EXPECT_EQ(count.Total(), 4u);
}

// A clock set back gives an event of an earlier hour: it counts in the total, and the hour that
// is being counted keeps its count.
TEST(EventHourCount, AnEventOfAnEarlierHourLeavesTheCurrentHoursCount) {
  EventHourCount count;
  count.Add(At(2026, 12, 31, 23, 5));
  count.Add(At(2026, 12, 31, 23, 10));
  count.Add(At(2026, 12, 31, 22, 50));
  EXPECT_EQ(count.Total(), 3u);
  EXPECT_EQ(count.InHourOf(At(2026, 12, 31, 23, 30)), 2u);
  count.Add(At(2026, 12, 31, 23, 20));
  EXPECT_EQ(count.InHourOf(At(2026, 12, 31, 23, 30)), 3u);
}

// A monitor reads the file's age: it is rewritten within a minute, never later, and not at every
// second either.
TEST(MetricsSchedule, TheFileIsRewrittenOnceAMinute) {
  using std::chrono::seconds;
  const MetricsSchedule::TimePoint t0 = std::chrono::steady_clock::now();
  MetricsSchedule schedule;
  EXPECT_TRUE(schedule.TakeIfDue(t0)) << "the first rewrite comes at once";
  EXPECT_FALSE(schedule.TakeIfDue(t0 + seconds(1)));
  EXPECT_FALSE(schedule.TakeIfDue(t0 + seconds(59)));
  EXPECT_EQ(schedule.NextDue(), t0 + seconds(60));
  EXPECT_TRUE(schedule.TakeIfDue(t0 + seconds(60)));
  EXPECT_FALSE(schedule.TakeIfDue(t0 + seconds(119)));
  EXPECT_TRUE(schedule.TakeIfDue(t0 + seconds(100), /*force=*/true)) << "the last one at the end";
  EXPECT_EQ(schedule.NextDue(), t0 + seconds(160));
}

}  // namespace
}  // namespace sky
