// The steady-line remover on made-up mixed-down audio: seeded complex noise with a weak residual
// carrier (steady, drifting or fading) and the signals it must leave alone (echoes, an aircraft).
#include "recording/steady_line_remover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "support/echo_audio.h"

namespace sky {
namespace {

constexpr double kRate = 11025.0 / 16;
constexpr double kReach = 52;  // a Doppler band of 30 Hz and two resolutions of its spectra

using Signal = std::vector<std::complex<double>>;

size_t Index(double t) { return static_cast<size_t>(t * kRate); }

// Unit noise a sample; a tone of a given amplitude and frequency over time added to it.
class Band {
 public:
  Band(double seconds, uint64_t seed) : noise_(Index(seconds)), random_(0, seed) {
    for (auto& s : noise_) {
      const double re = random_.Gauss();
      s = {re * std::sqrt(0.5), random_.Gauss() * std::sqrt(0.5)};
    }
  }
  static Signal Tone(size_t size, double from, double to,
                     const std::function<double(double)>& amplitude,
                     const std::function<double(double)>& hz) {
    Signal tone(size);
    double phase = 0;
    for (size_t i = Index(from); i < std::min(size, Index(to)); ++i) {
      const double t = static_cast<double>(i) / kRate;
      tone[i] = std::polar(amplitude(t), phase);
      phase += 2 * std::numbers::pi * hz(t) / kRate;
    }
    return tone;
  }
  const Signal& Noise() const { return noise_; }

 private:
  Signal noise_;
  test::EchoAudio random_;  // only its seeded Gaussian numbers
};

Signal Sum(std::initializer_list<const Signal*> parts) {
  Signal sum(parts.begin()[0]->size());
  for (const Signal* p : parts) {
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += (*p)[i];
  }
  return sum;
}

std::vector<std::complex<float>> Removed(const Signal& in) {
  SteadyLineRemover remover(kRate, kReach);
  std::vector<std::complex<float>> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = remover.Take(std::complex<float>(in[i]));
  return out;
}

// The energy of what the remover's output holds beyond `kept` over [from, to).
double Left(const std::vector<std::complex<float>>& out, const Signal& kept, double from,
            double to) {
  double sum = 0;
  for (size_t i = Index(from); i < Index(to); ++i) {
    sum += std::norm(std::complex<double>(out[i]) - kept[i]);
  }
  return sum;
}

double Energy(const Signal& s, double from, double to) {
  double sum = 0;
  for (size_t i = Index(from); i < Index(to); ++i) sum += std::norm(s[i]);
  return sum;
}

// Six times the noise within a spectrum of 93 ms over it: the floor a residual carrier leaves.
constexpr double kLine = 0.35;

struct LineCase {
  const char* name;
  std::function<double(double)> amplitude, hz;
};

const LineCase kLines[] = {
    {"steady", [](double) { return kLine; }, [](double) { return 3.1; }},
    // A fraction of a hertz over the five minutes.
    {"drifting", [](double) { return kLine; }, [](double t) { return -4.2 + 0.4 * t / 300; }},
    // To a fifth of its strength and back, over a minute.
    {"fading",
     [](double t) { return kLine * (0.6 + 0.4 * std::cos(2 * std::numbers::pi * t / 60)); },
     [](double) { return 5.3; }},
};

TEST(SteadyLineRemover, AResidualCarrierIsTakenAwayAndTheSignalsOnItAreKept) {
  constexpr double kSeconds = 300;
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    const Band band(kSeconds, 3);
    const size_t size = band.Noise().size();
    const Signal line = Band::Tone(size, 0, kSeconds, c.amplitude, c.hz);
    // On the line: a short echo, a long beating one, and an aircraft drifting through it.
    const double at = c.hz(120);
    const Signal echo = Band::Tone(
        size, 120, 122, [](double t) { return 2.0 * std::exp(-(t - 120) / 0.3); },
        [at](double) { return at + 0.4; });
    const Signal overdense = Band::Tone(
        size, 160, 170, [](double t) { return 6 * std::abs(std::cos(std::numbers::pi * t)); },
        [at](double) { return at - 0.3; });
    const Signal aircraft = Band::Tone(
        size, 200, 260, [](double) { return 2.0; },
        [](double t) { return 40 - 80 * (t - 200) / 60; });
    const Signal noise = band.Noise();
    const Signal signals = Sum({&noise, &echo, &overdense, &aircraft});
    const auto out = Removed(Sum({&signals, &line}));

    // Gone, once found, and again after each signal: what is left of it is a small part of the
    // line at its strongest.
    for (const double from : {80.0, 100.0, 132.0, 180.0, 270.0, 285.0}) {
      SCOPED_TRACE(from);
      EXPECT_LT(Left(out, signals, from, from + 10), 0.1 * kLine * kLine * 10 * kRate);
    }
    // Under each signal the line is taken away and the signal kept.
    struct Span {
      const Signal* signal;
      double from, to;
    };
    for (const Span& s :
         {Span{&echo, 120, 122}, Span{&overdense, 160, 170}, Span{&aircraft, 200, 260}}) {
      SCOPED_TRACE(s.from);
      EXPECT_LT(Left(out, signals, s.from, s.to + 2), 0.02 * Energy(*s.signal, s.from, s.to));
    }
  }
}

TEST(SteadyLineRemover, ALineLearntWhileAnAircraftCrossesItIsStillTakenAway) {
  // Found after half a minute, it is learnt while a strong aircraft drifts slowly across it.
  for (const double crossing : {32.0, 36.0, 40.0, 44.0}) {
    SCOPED_TRACE(crossing);
    const Band band(120, 9);
    const size_t size = band.Noise().size();
    const Signal line = Band::Tone(
        size, 0, 120, [](double) { return kLine; }, [](double) { return 2.2; });
    const Signal aircraft = Band::Tone(
        size, crossing - 30, crossing + 30, [](double) { return 3.0; },
        [crossing](double t) { return 2.2 - 0.6 * (t - crossing); });
    const Signal signals = Sum({&band.Noise(), &aircraft});
    const auto out = Removed(Sum({&signals, &line}));
    for (const double from : {80.0, 100.0}) {
      SCOPED_TRACE(from);
      EXPECT_LT(Left(out, signals, from, from + 10), 0.1 * kLine * kLine * 10 * kRate);
    }
  }
}

TEST(SteadyLineRemover, WithoutASteadyLineTheBandIsLeftAsItIs) {
  // Noise, echoes and an aircraft, none of them steady.
  constexpr double kSeconds = 240;
  const Band band(kSeconds, 5);
  const size_t size = band.Noise().size();
  Signal in = band.Noise();
  const Signal overdense = Band::Tone(
      size, 50, 65, [](double t) { return 5 * std::abs(std::cos(std::numbers::pi * t)); },
      [](double) { return 4.0; });
  const Signal aircraft = Band::Tone(
      size, 80, 220, [](double) { return 3.0; }, [](double t) { return 35 - 70 * (t - 80) / 140; });
  Signal echoes(size);
  for (double t = 5; t < kSeconds; t += 7) {
    const Signal echo = Band::Tone(
        size, t, t + 2, [t](double s) { return 1.5 * std::exp(-(s - t) / 0.2); },
        [](double) { return -6.0; });
    echoes = Sum({&echoes, &echo});
  }
  in = Sum({&in, &overdense, &aircraft, &echoes});
  SteadyLineRemover remover(kRate, kReach);
  for (size_t i = 0; i < in.size(); ++i) {
    const std::complex<float> x(in[i]);
    ASSERT_EQ(remover.Take(x), x) << static_cast<double>(i) / kRate << " s";
  }
  EXPECT_FALSE(remover.Following());
}

TEST(SteadyLineRemover, ALineFoundIsFollowedInFrequencyAndAmplitude) {
  const Band band(200, 7);
  const Signal line = Band::Tone(
      band.Noise().size(), 0, 200, [](double) { return 0.5; },
      [](double t) { return -2.6 + 0.001 * t; });
  SteadyLineRemover remover(kRate, kReach);
  const Signal in = Sum({&band.Noise(), &line});
  for (size_t i = 0; i < in.size(); ++i) remover.Take(std::complex<float>(in[i]));
  ASSERT_TRUE(remover.Following());
  EXPECT_NEAR(remover.LineHz(), -2.6 + 0.2, 0.02);
  EXPECT_NEAR(remover.LineAmplitude(), 0.5, 0.05);
}

}  // namespace
}  // namespace sky
