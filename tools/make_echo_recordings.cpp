// Writes labelled receiver recordings for measuring detectors: SSB noise with a distant
// transmitter's carrier heard as echoes of meteor trails, and the interference an observer meets
// (lightning, aircraft, speech-like bursts, an electric fence, a residual carrier). Each run
// writes the WAV file and, beside it, a label file listing every echo and every interference with
// its time; the same seed gives the same bytes.
//   make-echo-recordings [--kind noise|quiet|storm|aircraft|mixed] [--seed N] [--rate 11025|44100]
//                        [--minutes M] [--tone HZ] OUT.wav
// The labels go to OUT.labels.csv: a comment line with the recording's parameters, a header, then
// one line per item: kind, start s, end s, amplitude, Doppler Hz, rise s, decay s. For an
// underdense echo the end is its start + rise + 3 decay constants, for an overdense echo its
// whole length; for interference the whole of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/wav_header.h"

namespace {

// An amplitude of 10 in a label means a peak of 60 counts here. With 128 as the middle of the
// 8-bit range, anything above about 21 times this RMS reaches the limits and is clipped when
// written.
constexpr double kNoiseRms = 6.0;  // counts; amplitudes are given in units of it
constexpr double kTwoPi = 6.283185307179586;

// One instance is shared by reference by all the generators below. Adding, removing or reordering
// a single draw therefore changes every later number, and so the bytes a given seed produces.
class Random {
 public:
  // The seed is scrambled first: the stream only steps its state by a constant, so seeds one
  // apart would otherwise give the same stream shifted by one number.
  explicit Random(uint64_t seed) : state_(Scramble(seed + 0x632BE59BD9B4E019ull)) {
    for (int i = 0; i < 4; ++i) Next();
  }
  // splitmix64: fast, and good enough for noise.
  uint64_t Next() { return Scramble(state_ += 0x9E3779B97F4A7C15ull); }
  static uint64_t Scramble(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The result
  // can be 0 but never 1, which callers rely on.
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Uniform in the logarithm, so equal ratios are equally likely. Both limits must be positive.
  // For 0.03 to 0.6 a draw of 0.5 gives about 0.134, the geometric mean, not 0.315.
  double LogBetween(double lo, double hi) { return lo * std::exp(std::log(hi / lo) * Uniform()); }
  // Box-Muller: two uniforms give two independent normal values, and the second is kept for the
  // next call. Every other call thus takes nothing from the stream.
  double Gauss() {
    if (haveSpare_) {
      haveSpare_ = false;
      return spare_;
    }
    // Starting from 0 forces at least one draw; a zero draw is repeated because its logarithm
    // would be infinite.
    double u = 0;
    while (u <= 1e-300) u = Uniform();
    const double v = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    spare_ = r * std::sin(kTwoPi * v);
    haveSpare_ = true;
    return r * std::cos(kTwoPi * v);
  }
  // Times of a Poisson process of `perHour` over `seconds`.
  std::vector<double> Arrivals(double perHour, double seconds) {
    std::vector<double> times;
    if (perHour <= 0) return times;
    const double mean = 3600.0 / perHour;
    // The gaps are exponential: 80 per hour gives a mean of 45 s. Taking 1 - Uniform() keeps the
    // argument above 0, so the logarithm stays finite. A limit of zero or less yields an empty
    // list.
    for (double t = -mean * std::log(1.0 - Uniform()); t < seconds;
         t += -mean * std::log(1.0 - Uniform())) {
      times.push_back(t);
    }
    return times;
  }

 private:
  uint64_t state_;
  double spare_ = 0;
  bool haveSpare_ = false;
};

// Second-order section (RBJ cookbook), direct form I.
struct Biquad {
  // The defaults pass the input through unchanged. The x and y fields hold the last two inputs and
  // outputs, so a section serves one continuous stream.
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value must be moved before the newer one is overwritten.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
  // All coefficients are divided by a0, which is why Step() has no a0 term. The high-pass b terms
  // sum to zero, blocking a constant input; the low-pass passes it with gain 1.
  static Biquad Make(bool highPass, double hz, double q, double rate) {
    const double w = kTwoPi * hz / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    Biquad f;
    const double a0 = 1 + alpha;
    if (highPass) {
      f.b0 = (1 + c) / 2 / a0;
      f.b1 = -(1 + c) / a0;
      f.b2 = (1 + c) / 2 / a0;
    } else {
      f.b0 = (1 - c) / 2 / a0;
      f.b1 = (1 - c) / a0;
      f.b2 = (1 - c) / 2 / a0;
    }
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
};

// Gaussian noise band-limited to 300..2700 Hz (fourth-order Butterworth edges), unit RMS.
class BandNoise {
 public:
  // Construction itself takes 420000 Gaussian values from the shared generator, so creating
  // another instance, or creating it elsewhere, changes everything drawn afterwards. The generator
  // must outlive this object.
  BandNoise(double rate, Random& random) : random_(random) {
    const double q1 = 0.5411961, q2 = 1.3065630;  // fourth-order Butterworth as two sections
    stages_[0] = Biquad::Make(true, 300, q1, rate);
    stages_[1] = Biquad::Make(true, 300, q2, rate);
    stages_[2] = Biquad::Make(false, 2700, q1, rate);
    stages_[3] = Biquad::Make(false, 2700, q2, rate);
    // Settle the filter, then measure its gain on white noise so the output has unit RMS.
    for (int i = 0; i < 20000; ++i) Raw();
    double sum = 0;
    const int n = 400000;
    for (int i = 0; i < n; ++i) {
      const double v = Raw();
      sum += v * v;
    }
    // The samples measured above came from Raw(), so the gain is that of the unscaled filter
    // chain.
    scale_ = 1.0 / std::sqrt(sum / n);
  }
  double Next() { return Raw() * scale_; }

 private:
  double Raw() {
    double v = random_.Gauss();
    for (auto& s : stages_) v = s.Step(v);
    return v;
  }
  Random& random_;
  Biquad stages_[4];
  double scale_ = 1;
};

// Times are in seconds and amplitude is in units of kNoiseRms. Fields that do not apply to a kind
// stay 0. The kind is written unquoted into a CSV column, so it must not contain a comma.
struct Label {
  std::string kind;
  double start = 0, end = 0, amplitude = 0, doppler = 0, rise = 0, decay = 0;
};

// The defaults apply to each kind that does not override them, so storm and aircraft recordings
// carry echoes at the same rates as quiet ones.
struct Mix {
  double underdensePerHour = 80;
  double overdensePerHour = 4;
  double lightningPerHour = 0;
  double aircraftPerHour = 0;
  double burstsPerHour = 0;
  int fences = 0;
  bool residualCarrier = false;
};

// Changes only the fields that differ from the defaults, so it expects a fresh Mix. An unknown
// kind returns false and leaves the mix untouched.
bool MixOf(const std::string& kind, Mix& mix) {
  if (kind == "noise") {  // the receiver alone: every event is a false one
    mix.underdensePerHour = 0;
    mix.overdensePerHour = 0;
  } else if (kind == "quiet") {
    mix.residualCarrier = true;
  } else if (kind == "storm") {
    mix.lightningPerHour = 500;
    mix.burstsPerHour = 8;
    mix.fences = 1;
  } else if (kind == "aircraft") {
    mix.aircraftPerHour = 12;
    mix.residualCarrier = true;
  } else if (kind == "mixed") {
    mix.lightningPerHour = 200;
    mix.aircraftPerHour = 5;
    mix.burstsPerHour = 20;
    mix.fences = 1;
    mix.residualCarrier = true;
  } else {
    return false;
  }
  return true;
}

// Collects the events as a sum centred on zero, in counts; main() adds the background noise and
// the offset of 128 later. Using doubles lets overlapping events exceed the 8-bit range without
// clipping until the final conversion.
class Recording {
 public:
  Recording(double rate, double seconds, Random& random)
      : rate_(rate), signal_(static_cast<size_t>(rate * seconds), 0.0), random_(random) {}

  size_t Size() const { return signal_.size(); }
  double Seconds() const { return static_cast<double>(signal_.size()) / rate_; }
  std::vector<double>& Signal() { return signal_; }

  // A tone of constant frequency under an envelope given per second of its own time.
  template <typename Envelope>
  void AddTone(double start, double length, double hz, double phase, Envelope envelope) {
    // Both ends are held within the recording, so a tone running past the end is simply cut. The
    // envelope gets time since start, while the phase counts from the first sample written.
    const size_t first = static_cast<size_t>(std::max(0.0, start) * rate_);
    const size_t last = std::min(signal_.size(), static_cast<size_t>((start + length) * rate_));
    const double step = kTwoPi * hz / rate_;
    for (size_t i = first; i < last; ++i) {
      const double t = static_cast<double>(i) / rate_ - start;
      signal_[i] += envelope(t) * std::sin(phase + step * static_cast<double>(i - first));
    }
  }

  void AddUnderdense(double start, double tone, Label& label) {
    // The reciprocal of the amplitude is uniform, so weak echoes far outnumber strong ones within
    // 0.3 to 30. A draw of 0.5 gives 1 / 1.683, about 0.59.
    const double a = 1.0 / (1.0 / 30 + random_.Uniform() * (1.0 / 0.3 - 1.0 / 30));
    const double doppler = random_.Between(-20, 20);
    const double rise = random_.Between(0.005, 0.040);
    const double tau = random_.LogBetween(0.03, 0.6);
    const double peak = a * kNoiseRms;
    // Eight decay constants bring the tone down to about 0.0003 of its peak, so it stops without
    // an audible step. The label ends earlier, at three, where about 5 % is left.
    AddTone(start, rise + 8 * tau, tone + doppler, random_.Between(0, kTwoPi), [=](double t) {
      return t < rise ? peak * t / rise : peak * std::exp(-(t - rise) / tau);
    });
    label = {"underdense", start, start + rise + 3 * tau, a, doppler, rise, tau};
  }

  void AddOverdense(double start, double tone, Label& label) {
    const double a = random_.Between(3, 30);
    const double doppler = random_.Between(-20, 20);
    const double length = random_.Between(1, 15);
    const double split = random_.Between(0.2, 2.0);
    const double tau = random_.Between(0.2, 0.8);
    const double rise = random_.Between(0.01, 0.05);
    // Half for each of the two components, so their sum reaches the labelled amplitude when they
    // are in phase.
    const double peak = a * kNoiseRms / 2;
    // The plateau ends in a decay; the two components beat against each other.
    const double plateau = std::max(0.0, length - 3 * tau);
    auto envelope = [=](double t) {
      if (t < rise) return peak * t / rise;
      if (t < plateau) return peak * (0.8 + 0.2 * std::cos(t * 0.7));
      return peak * 0.8 * std::exp(-(t - plateau) / tau);
    };
    // The two tones lie split Hz apart around the Doppler-shifted tone, so a split of 0.5 makes
    // the strength swell and fade every 2 s.
    AddTone(start, plateau + 8 * tau, tone + doppler - split / 2, random_.Between(0, kTwoPi),
            envelope);
    AddTone(start, plateau + 8 * tau, tone + doppler + split / 2, random_.Between(0, kTwoPi),
            envelope);
    label = {"overdense", start, start + length, a, doppler, rise, tau};
  }

  // A click: broadband noise of a few milliseconds, often clipped at the converter.
  void AddClick(double start, double length, double a) {
    const size_t first = static_cast<size_t>(start * rate_);
    // The extra sample makes up for truncation: 1 ms at 11025 Hz is 11.025 samples, so 12 are
    // written. The noise is taken unfiltered from the generator, which makes the click broader
    // than the receiver band.
    const size_t last = std::min(signal_.size(), first + static_cast<size_t>(length * rate_) + 1);
    for (size_t i = first; i < last; ++i) {
      const double t = static_cast<double>(i - first) / rate_;
      signal_[i] += a * kNoiseRms * 0.45 * random_.Gauss() * std::exp(-2.0 * t / length);
    }
  }

  void AddLightning(double start, Label& label) {
    // Uniform() stays below 1, so this gives 1 to 8 clicks.
    const int clicks = 1 + static_cast<int>(random_.Uniform() * 8);
    double end = start;
    double amplitude = 0;
    for (int c = 0; c < clicks; ++c) {
      // The first click sits exactly at start, so the label's start is the true onset; the others
      // follow in random order within 0.3 s, which is why the end is tracked as a maximum.
      const double t = start + (c == 0 ? 0 : random_.Between(0, 0.3));
      const double length = random_.Between(0.001, 0.010);
      const double a = random_.Between(5, 60);
      AddClick(t, length, a);
      end = std::max(end, t + length);
      amplitude = std::max(amplitude, a);
    }
    label = {"lightning", start, end, amplitude, 0, 0, 0};
  }

  void AddAircraft(double start, double tone, Label& label) {
    const double reach = random_.Between(40, 200);
    const double length = random_.Between(40, 180);
    const double a = random_.Between(0.5, 4);
    const double fade = random_.Between(3, 15);
    const double fadePhase = random_.Between(0, kTwoPi);
    const size_t first = static_cast<size_t>(start * rate_);
    const size_t last = std::min(signal_.size(), static_cast<size_t>((start + length) * rate_));
    double phase = random_.Between(0, kTwoPi);
    for (size_t i = first; i < last; ++i) {
      const double t = static_cast<double>(i - first) / rate_;
      // The frequency falls linearly from tone + reach to tone - reach, crossing the tone halfway.
      // With reach 100 and length 100 s it drops 2 Hz each second.
      const double hz = tone + reach - 2 * reach * t / length;
      // The phase is accumulated sample by sample because the frequency changes; multiplying the
      // current frequency by t would give a different sweep.
      phase += kTwoPi * hz / rate_;
      // Fades in and out over 5 s: at t = 2.5 the factor is 0.5. The length is at least 40 s, so
      // the two ramps never overlap.
      const double taper = std::min({1.0, t / 5, (length - t) / 5});
      const double deep = 0.5 + 0.5 * std::sin(kTwoPi * t / fade + fadePhase);
      signal_[i] += a * kNoiseRms * taper * deep * std::sin(phase);
    }
    // The Doppler column holds the offset at the start of the sweep, not a constant shift.
    label = {"aircraft", start, start + length, a, reach, 0, 0};
  }

  // Another station's voice or noise: band noise, syllable-modulated.
  void AddBurst(double start, BandNoise& noise, Label& label) {
    const double length = random_.Between(0.5, 4);
    const double level = random_.Between(1, 3);
    const double syllable = random_.Between(3, 6);
    const size_t first = static_cast<size_t>(start * rate_);
    const size_t last = std::min(signal_.size(), static_cast<size_t>((start + length) * rate_));
    for (size_t i = first; i < last; ++i) {
      const double t = static_cast<double>(i - first) / rate_;
      // The absolute value gives one hump per half cycle, so a syllable rate of 4 means four humps
      // a second, with silence between them at multiples of 0.25 s.
      const double m = std::abs(std::sin(3.14159265 * syllable * t));
      signal_[i] += level * kNoiseRms * 1.6 * m * noise.Next();
    }
    label = {"burst", start, start + length, level, 0, 0, 0};
  }

  void AddFence(double start, std::vector<Label>& labels) {
    const double period = random_.Between(1.1, 1.4);
    const double a = random_.Between(8, 30);
    const double end = std::min(Seconds(), start + 300);
    // Period and strength are fixed for the whole run, giving regular equal-strength pulses for at
    // most five minutes; each click still has its own random noise. One label covers them all.
    for (double t = start; t < end; t += period) AddClick(t, 0.002, a);
    labels.push_back({"fence", start, end, a, 0, 0, 0});
  }

 private:
  double rate_;
  std::vector<double> signal_;
  Random& random_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: make-echo-recordings [--kind noise|quiet|storm|aircraft|mixed] [--seed N] "
               "[--rate 11025|44100] [--minutes M] [--tone HZ] OUT.wav\n");
  return 2;
}

}  // namespace

// Events are mixed first, kind by kind, then background noise is added while converting to bytes,
// and the WAV is written before the labels. All draws share one generator, so this order is part
// of what a seed reproduces. Returns 2 for bad arguments and 1 for a failed write.
int main(int argc, char** argv) {
  std::string kind = "mixed";
  uint64_t seed = 1;
  int rate = 11025;
  double minutes = 30;
  double tone = 0;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value it returns. When an option is last and has no value, this gives
    // null, the branch fails, and the argument falls through to the usage message because it
    // begins with a dash.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--kind" && (v = value())) {
      kind = v;
    } else if (arg == "--seed" && (v = value())) {
      seed = std::strtoull(v, nullptr, 10);
    } else if (arg == "--rate" && (v = value())) {
      rate = std::atoi(v);
    } else if (arg == "--minutes" && (v = value())) {
      minutes = std::atof(v);
    } else if (arg == "--tone" && (v = value())) {
      tone = std::atof(v);
    } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
      out = arg;
    } else {
      return Usage();
    }
  }
  Mix mix;
  // Text that is not a number parses as 0, so a bad rate or duration is rejected here. The limit
  // of one day also keeps the sample count within 32 bits: 86400 s at 44100 Hz is about 3.81
  // billion.
  if (out.empty() || !MixOf(kind, mix) || (rate != 11025 && rate != 22050 && rate != 44100) ||
      minutes <= 0 || minutes > 24 * 60) {
    return Usage();
  }
  Random random(seed);
  // Rounded because the label file prints the tone without decimals. Giving --tone skips this
  // draw, so the same seed then yields different events even if the tone is the same.
  if (tone <= 0) tone = std::round(random.Between(600, 1600));
  const double seconds = minutes * 60;
  Recording rec(rate, seconds, random);
  BandNoise noise(rate, random);
  // A separate instance keeps its own filter state, so bursts do not disturb the continuity of the
  // background noise.
  BandNoise burstNoise(rate, random);
  std::vector<Label> labels;

  // The margin taken off the duration lets the longest labelled echo fit: 0.04 s rise plus three
  // times 0.6 s is 1.84 s. The 16, 1 and 4 s margins below do the same for their kinds. An
  // aircraft may last up to 180 s and can be cut by the end.
  for (double t : random.Arrivals(mix.underdensePerHour, seconds - 2)) {
    // The reference to the new label is filled during the call, before another emplace_back() can
    // move the elements.
    rec.AddUnderdense(t, tone, labels.emplace_back());
  }
  for (double t : random.Arrivals(mix.overdensePerHour, seconds - 16)) {
    rec.AddOverdense(t, tone, labels.emplace_back());
  }
  for (double t : random.Arrivals(mix.lightningPerHour, seconds - 1)) {
    rec.AddLightning(t, labels.emplace_back());
  }
  for (double t : random.Arrivals(mix.aircraftPerHour, seconds - 40)) {
    rec.AddAircraft(t, tone, labels.emplace_back());
  }
  for (double t : random.Arrivals(mix.burstsPerHour, seconds - 4)) {
    rec.AddBurst(t, burstNoise, labels.emplace_back());
  }
  for (int f = 0; f < mix.fences; ++f) rec.AddFence(random.Between(0, seconds * 0.8), labels);
  if (mix.residualCarrier) {
    const double offset = random.Between(2, 6) * (random.Uniform() < 0.5 ? -1 : 1);
    const double a = random.Between(0.15, 0.4);
    // A constant envelope holds this weak carrier, below half the noise RMS, through the whole
    // recording.
    rec.AddTone(0, seconds, tone + offset, 0, [a](double) { return a * kNoiseRms; });
    labels.push_back({"carrier", 0, seconds, a, offset, 0, 0});
  }

  std::vector<uint8_t> bytes(sky::kWavHeaderSize + rec.Size());
  const auto header = sky::MakeWavHeader(rate, static_cast<uint32_t>(rec.Size()));
  std::memcpy(bytes.data(), header.data(), header.size());
  std::vector<double>& signal = rec.Signal();
  for (size_t i = 0; i < signal.size(); ++i) {
    const double v = std::round(128.0 + kNoiseRms * noise.Next() + signal[i]);
    // Clamping before the cast matters: a sum of 300 must become 255, since converting an
    // out-of-range double to uint8_t is undefined. Strong clicks are flattened here.
    bytes[sky::kWavHeaderSize + i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
  }
  std::FILE* wav = std::fopen(out.c_str(), "wb");
  // Closing is checked too, because buffered data may fail to reach the disk only then.
  if (!wav || std::fwrite(bytes.data(), 1, bytes.size(), wav) != bytes.size() ||
      std::fclose(wav) != 0) {
    std::fprintf(stderr, "make-echo-recordings: cannot write %s\n", out.c_str());
    return 1;
  }
  // Labels were appended kind by kind; sorting puts them in time order for the file.
  std::sort(labels.begin(), labels.end(),
            [](const Label& a, const Label& b) { return a.start < b.start; });
  std::string labelPath = out;
  // Only a lower-case .wav ending is removed: a.wav gives a.labels.csv, while a.WAV gives
  // a.WAV.labels.csv.
  if (labelPath.size() > 4 && labelPath.substr(labelPath.size() - 4) == ".wav") {
    labelPath.resize(labelPath.size() - 4);
  }
  labelPath += ".labels.csv";
  std::FILE* file = std::fopen(labelPath.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "make-echo-recordings: cannot write %s\n", labelPath.c_str());
    return 1;
  }
  std::fprintf(file, "# kind=%s seed=%llu rate=%d tone=%.0f seconds=%.0f\n", kind.c_str(),
               static_cast<unsigned long long>(seed), rate, tone, seconds);
  std::fprintf(file, "kind,start,end,amplitude,doppler,rise,decay\n");
  for (const Label& l : labels) {
    std::fprintf(file, "%s,%.4f,%.4f,%.3f,%.2f,%.4f,%.4f\n", l.kind.c_str(), l.start, l.end,
                 l.amplitude, l.doppler, l.rise, l.decay);
  }
  if (std::fclose(file) != 0) return 1;
  return 0;
}
