/*
 * Checks that a set of recording options is replaced and read as one unit. One test publishes and
 * reads in turn, directly and through a source that hands out single options. The other has a
 * thread copy the set while the main thread keeps replacing it.
 */
#include "recording/published_options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sky {
namespace {

RecordingOptions Quiet() {
  RecordingOptions o;
  o.filter = std::nullopt;
  o.pulse = {false, true, false, false};
  o.stopAfter = 1;
  o.longSignal = {false, 3};
  o.noSaveFiles = false;
  o.autoLevel = {false, -25};
  return o;
}

// Each option set here differs from its value in Quiet(), so a copy that mixes the two sets equals
// neither.
RecordingOptions Busy() {
  RecordingOptions o;
  o.filter = FilterChoice::kReject50Hz;
  o.pulse = {true, false, false, true};
  o.stopAfter = 4;
  o.longSignal = {true, 600};
  o.noSaveFiles = true;
  o.autoLevel = {true, 15};
  return o;
}

TEST(PublishedOptionsTest, TheLatestPublicationIsReadWhole) {
  PublishedOptions published(Quiet());
  EXPECT_EQ(published.Latest(), Quiet());
  published.Publish(Busy());
  EXPECT_EQ(published.Latest(), Busy());
  PublishedOptionSource source(published);
  EXPECT_EQ(source.ReadFilterChoice(), std::optional(FilterChoice::kReject50Hz));
  EXPECT_EQ(source.ReadStopAfter(), 4);
  EXPECT_EQ(source.ReadLongSignal().limitSeconds, 600);
  EXPECT_TRUE(source.ReadSaveOption());
  EXPECT_TRUE(source.ReadPulseOptions().hardChecked);
  // The source was built before this publication, so the reads below show that it follows later
  // ones.
  published.Publish(Quiet());
  EXPECT_FALSE(source.ReadFilterChoice().has_value());
  EXPECT_EQ(source.ReadStopAfter(), 1);
}

TEST(PublishedOptionsTest, AReaderBesideAPublisherNeverSeesHalfOfAnUpdate) {
  PublishedOptions published(Quiet());
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      const RecordingOptions seen = published.Latest();
      // Either set may be caught here; only a value equal to neither counts as torn.
      if (!(seen == Quiet()) && !(seen == Busy())) torn.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  // Publishing goes on until the reader has read many times meanwhile.
  for (int i = 0; i < 1000 || reads.load() < 20000; ++i) {
    published.Publish(i % 2 == 0 ? Busy() : Quiet());
  }
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace sky
