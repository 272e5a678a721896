// The short-echo search on made-up mixed-down audio: seeded complex noise with decaying tones,
// a steady line and clicks.
#include "recording/short_echo_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sky {
namespace {

constexpr double kRate = 11025.0 / 16;
constexpr size_t kSpan = 64;  // samples a spectrum told of in Broadband covers
constexpr size_t kHop = 16;   // and how far apart those spectra are
const float kThreshold = std::pow(10.0f, 1.15f);

class Band {
 public:
  Band(double seconds, uint64_t seed) : samples_(static_cast<size_t>(seconds * kRate)) {
    state_ = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& s : samples_) s = {Gauss() * std::sqrt(0.5f), Gauss() * std::sqrt(0.5f)};
  }
  // A tone that rises over 10 ms and then decays; energy over the noise's per-hertz level.
  Band& Echo(double start, double decay, double hz, double energy) {
    const double peak = std::sqrt(2 * energy / (decay * kRate));
    for (size_t i = Index(start); i < samples_.size() && i < Index(start + 8 * decay); ++i) {
      const double t = static_cast<double>(i) / kRate - start;
      const double envelope = t < 0.01 ? peak * t / 0.01 : peak * std::exp(-(t - 0.01) / decay);
      samples_[i] += std::polar(static_cast<float>(envelope),
                                static_cast<float>(2 * std::numbers::pi * hz * t));
    }
    return *this;
  }
  Band& Line(double amplitude, double hz) {
    for (size_t i = 0; i < samples_.size(); ++i) {
      samples_[i] += std::polar(static_cast<float>(amplitude),
                                static_cast<float>(2 * std::numbers::pi * hz * i / kRate));
    }
    return *this;
  }
  Band& Click(double at, float size) {
    samples_[Index(at)] += size;
    clicks_.push_back(Index(at));
    return *this;
  }

  // Fed as the detector feeds it, with the broadband level of each spectrum (high over a click
  // when told); the hits.
  std::vector<ShortEchoSearch::Hit> Search(bool tellClicks = true) const {
    ShortEchoSearch search(kRate, 30, kThreshold, kSpan);
    std::vector<ShortEchoSearch::Hit> hits;
    for (size_t i = 0; i < samples_.size(); ++i) {
      if (search.Take(samples_[i])) hits.push_back(search.LastHit());
      const size_t taken = i + 1;
      if (taken >= kSpan && (taken - kSpan) % kHop == 0) {
        float level = 1;
        for (size_t c : clicks_) {
          if (tellClicks && c < taken && c + kSpan >= taken) level = 40;
        }
        search.Broadband(level);
      }
    }
    return hits;
  }

 private:
  float Gauss() {
    auto uniform = [this] {
      state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
      return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
    };
    const double u = uniform(), v = uniform();
    return static_cast<float>(std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v));
  }
  static size_t Index(double t) { return static_cast<size_t>(t * kRate); }

  std::vector<std::complex<float>> samples_;
  std::vector<size_t> clicks_;
  uint64_t state_;
};

TEST(ShortEchoSearch, ADecayingToneGivesOneHitAtItsStartAndFrequency) {
  struct Case {
    double decay, hz;
  };
  // Energy 40 times the noise's per-hertz level (16 dB): well within a matched filter's reach.
  for (const Case& c : {Case{0.03, 12}, Case{0.08, -17}, Case{0.2, 3}, Case{0.05, 27}}) {
    SCOPED_TRACE(std::to_string(c.decay) + " s, " + std::to_string(c.hz) + " Hz");
    const auto hits = Band(20, 3).Echo(10, c.decay, c.hz, 40).Search();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].start / kRate, 10, 0.03);
    EXPECT_NEAR(hits[0].hz, c.hz, 2);
    EXPECT_GE(hits[0].level, kThreshold);
  }
}

TEST(ShortEchoSearch, NoiseWithASteadyLineGivesNoHitForMinutes) {
  // The line as strong as the noise in a 0.2 s window around it.
  EXPECT_TRUE(Band(600, 5).Line(0.7, 3).Search().empty());
}

TEST(ShortEchoSearch, ClicksToldAsBroadbandGiveNoHit) {
  Band band(20, 7);
  for (double t : {8.0, 8.07, 8.2, 12.0}) band.Click(t, 30);
  EXPECT_FALSE(band.Search(false).empty());  // the clicks alone would pass for echoes
  EXPECT_TRUE(band.Search().empty());
  // An echo away from them is still found.
  band.Echo(15, 0.05, -9, 40);
  const auto hits = band.Search();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].start / kRate, 15, 0.03);
}

}  // namespace
}  // namespace sky
