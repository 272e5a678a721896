// Made-up receiver audio for the tone detector's tests: noise with echoes of a carrier, and the
// interference a detector must not count (lightning, an electric fence, an aircraft, a voice).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace sky::test {

inline constexpr int kEchoRate = 11025;
inline constexpr double kEchoTone = 1000;
inline constexpr double kEchoNoise = 6;  // counts RMS

class EchoAudio {
 public:
  explicit EchoAudio(double seconds, uint64_t seed = 1, int rate = kEchoRate)
      : rate_(rate), signal_(static_cast<size_t>(seconds * rate)), state_(seed) {}

  double Gauss() {
    auto uniform = [this] {
      state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
      return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
    };
    const double u = uniform(), v = uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }
  // Receiver noise whose RMS may change over time.
  EchoAudio& Noise(const std::function<double(double)>& rms = [](double) { return kEchoNoise; }) {
    for (size_t i = 0; i < signal_.size(); ++i) signal_[i] += rms(Time(i)) * Gauss();
    return *this;
  }
  // An underdense echo: a linear rise (of 10 ms unless told), then an exponential decay.
  EchoAudio& Echo(double start, double amplitude, double decay, double doppler,
                  double rise = 0.01) {
    return Tone(
        start, 10 * decay, [=](double t) { return kEchoTone + doppler + 0 * t; },
        [=](double t) {
          const double peak = amplitude * kEchoNoise;
          return t < rise ? peak * t / rise : peak * std::exp(-(t - rise) / decay);
        });
  }
  // An overdense echo: two lines `split` Hz apart, so it beats, for `length` s, then a decay.
  EchoAudio& Overdense(double start, double length, double amplitude, double doppler,
                       double split) {
    const auto envelope = [=](double t) {
      const double peak = amplitude * kEchoNoise / 2;
      if (t < 0.02) return peak * t / 0.02;
      return t < length ? peak : peak * std::exp(-(t - length) / 0.3);
    };
    for (const double side : {-0.5, 0.5}) {
      Tone(
          start, length + 3, [=](double) { return kEchoTone + doppler + side * split; }, envelope);
    }
    return *this;
  }
  // Broadband clicks of a few milliseconds.
  EchoAudio& Click(double start, double amplitude, double length = 0.004) {
    for (size_t i = Index(start); i < std::min(signal_.size(), Index(start + length)); ++i) {
      signal_[i] += amplitude * kEchoNoise * 0.5 * Gauss();
    }
    return *this;
  }
  // A tone that sweeps from doppler `from` to `to` and fades slowly and deeply.
  EchoAudio& Aircraft(double start, double length, double from, double to, double amplitude) {
    double phase = 0;
    for (size_t i = Index(start); i < std::min(signal_.size(), Index(start + length)); ++i) {
      const double t = Time(i) - start;
      phase += 2 * std::numbers::pi * (kEchoTone + from + (to - from) * t / length) / rate_;
      const double fade = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * t / 8);
      signal_[i] += amplitude * kEchoNoise * fade * std::sin(phase);
    }
    return *this;
  }
  // Another station's voice: noise louder than the receiver's, in syllables.
  EchoAudio& Burst(double start, double length, double level) {
    for (size_t i = Index(start); i < std::min(signal_.size(), Index(start + length)); ++i) {
      const double t = Time(i) - start;
      signal_[i] +=
          level * kEchoNoise * 1.4 * std::abs(std::sin(std::numbers::pi * 4 * t)) * Gauss();
    }
    return *this;
  }
  // A weak carrier a few hertz off the tone, there all the time: steady, or drifting by `drift`
  // Hz over the whole recording and fading to a fifth and back every `fade` seconds.
  EchoAudio& Residual(double amplitude, double offset, double drift = 0, double fade = 0) {
    const double seconds = Time(signal_.size());
    return Tone(
        0, seconds, [=](double t) { return kEchoTone + offset + drift * t / seconds; },
        [=](double t) {
          const double depth = fade > 0 ? 0.6 + 0.4 * std::cos(2 * std::numbers::pi * t / fade) : 1;
          return amplitude * kEchoNoise * depth;
        });
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(signal_.size());
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<uint8_t>(std::clamp(std::round(128 + signal_[i]), 0.0, 255.0));
    }
    return out;
  }

 private:
  double Time(size_t i) const { return static_cast<double>(i) / rate_; }
  size_t Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * rate_); }
  EchoAudio& Tone(double start, double length, const std::function<double(double)>& hz,
                  const std::function<double(double)>& envelope) {
    double phase = 0;
    for (size_t i = Index(start); i < std::min(signal_.size(), Index(start + length)); ++i) {
      const double t = Time(i) - start;
      phase += 2 * std::numbers::pi * hz(t) / rate_;
      signal_[i] += envelope(t) * std::sin(phase);
    }
    return *this;
  }

  int rate_;
  std::vector<double> signal_;
  uint64_t state_;
};

}  // namespace sky::test
