// Prints what the tone detector finds in an 8-bit mono WAV file, one line per echo or rejected
// interference: start s, end s, peak SNR dB, Doppler Hz, class, kept. For tuning and checking
// the detector against a recording's labels without the recorder around it.
//   bench_tone_findings FILE.wav TONE_HZ [THRESHOLD_DB [DOPPLER_HZ]]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/wav_header.h"
#include "recording/tone_detector.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: bench_tone_findings FILE.wav TONE_HZ [THRESHOLD_DB [DOPPLER_HZ]]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < sky::kWavHeaderSize) return 1;
  const sky::WavHeader header = sky::ParseWavHeader(bytes.data());
  sky::ToneOptions options;
  options.toneHz = std::atof(argv[2]);
  if (argc > 3) options.thresholdDb = std::atof(argv[3]);
  if (argc > 4) options.dopplerHz = std::atof(argv[4]);
  const int rate = static_cast<int>(header.rate);
  sky::ToneDetector detector(options, rate);
  const uint8_t* samples = bytes.data() + sky::kWavHeaderSize;
  const size_t total = bytes.size() - sky::kWavHeaderSize;
  for (size_t at = 0; at + static_cast<size_t>(rate) <= total; at += static_cast<size_t>(rate)) {
    detector.Process(samples + at, static_cast<size_t>(rate));
    for (size_t i = 0; i < detector.HappeningCount(); ++i) {
      const sky::ToneHappening& h = detector.Happenings()[i];
      if (h.kind == sky::ToneHappening::Kind::kEchoOpened) continue;
      const sky::ToneFinding& f = h.finding;
      std::printf("%.3f\t%.3f\t%.1f\t%.1f\t%s\t%d\n", static_cast<double>(f.startSample) / rate,
                  static_cast<double>(f.endSample) / rate, f.peakSnrDb, f.dopplerHz,
                  sky::EchoClassName(f.kind), f.kept ? 1 : 0);
    }
  }
  return 0;
}
