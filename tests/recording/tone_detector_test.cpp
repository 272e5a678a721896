// The tone detector on made-up receiver audio: noise with echoes of a carrier, and the
// interference it must not count (lightning, an electric fence, an aircraft, a voice burst).
#include "recording/tone_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/echo_audio.h"

namespace sky {
namespace {

constexpr int kRate = test::kEchoRate;
constexpr double kTone = test::kEchoTone;
constexpr double kNoise = test::kEchoNoise;
using Audio = test::EchoAudio;

struct Found {
  std::vector<ToneFinding> kept, rejected;
};

// Feeds the audio a second at a time, as the recorder does.
Found Detect(const std::vector<uint8_t>& samples, const ToneOptions& options = {kTone}) {
  ToneDetector detector(options, kRate);
  Found found;
  for (size_t at = 0; at + kRate <= samples.size(); at += kRate) {
    detector.Process(samples.data() + at, kRate);
    for (size_t i = 0; i < detector.HappeningCount(); ++i) {
      const ToneHappening& h = detector.Happenings()[i];
      if (h.kind == ToneHappening::Kind::kEchoOpened) continue;
      (h.finding.kept ? found.kept : found.rejected).push_back(h.finding);
    }
  }
  return found;
}

double Seconds(uint64_t sample) { return static_cast<double>(sample) / kRate; }

std::string Describe(const std::vector<ToneFinding>& findings) {
  std::string text;
  for (const auto& f : findings) {
    text += std::to_string(Seconds(f.startSample)) + ".." + std::to_string(Seconds(f.endSample)) +
            " " + EchoClassName(f.kind) + " " + std::to_string(f.dopplerHz) + " Hz; ";
  }
  return text;
}

TEST(ToneDetector, AnEchoGivesOneEventOfItsLengthAndDoppler) {
  // Rise 10 ms, decay 0.15 s: the line stands above the floor for about half a second.
  const Found found = Detect(Audio(20).Noise().Echo(10.0, 4, 0.15, 12).Bytes());
  ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept);
  const ToneFinding& echo = found.kept[0];
  EXPECT_NEAR(Seconds(echo.startSample), 10.0, 0.08);
  const double length = Seconds(echo.endSample - echo.startSample);
  EXPECT_GT(length, 0.3);
  EXPECT_LT(length, 0.9);
  EXPECT_NEAR(echo.dopplerHz, 12, 1.5);
  EXPECT_EQ(echo.kind, EchoClass::kUnderdense);
  EXPECT_GT(echo.peakSnrDb, 20);
}

TEST(ToneDetector, TwoEchoesASecondApartGiveTwoEvents) {
  // At other Dopplers, and at the same one: a short echo's fading does not join the next.
  for (const double second : {6.0, -10.0}) {
    SCOPED_TRACE(second);
    const Found found =
        Detect(Audio(20).Noise().Echo(8.0, 5, 0.08, -10).Echo(9.0, 5, 0.08, second).Bytes());
    ASSERT_EQ(found.kept.size(), 2u) << Describe(found.kept);
    EXPECT_NEAR(Seconds(found.kept[0].startSample), 8.0, 0.08);
    EXPECT_NEAR(found.kept[0].dopplerHz, -10, 1.5);
    EXPECT_NEAR(Seconds(found.kept[1].startSample), 9.0, 0.08);
    EXPECT_NEAR(found.kept[1].dopplerHz, second, 1.5);
  }
}

// An echo rising within a few milliseconds late in a spectrum lights the whole band in it, and
// the bin standing out there may lie far from the echo's line: still one event, at its Doppler.
TEST(ToneDetector, AnEchoRisingSuddenlyGivesOneEventAtItsDoppler) {
  struct Case {
    double at, amplitude, doppler, rise;
  };
  const Case cases[] = {{10.0205, 1.5, 0, 0.003}, {10.014, 9, 20, 0.001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amplitude) + " at " + std::to_string(c.doppler) + " Hz");
    const Found found =
        Detect(Audio(14).Noise().Echo(c.at, c.amplitude, 0.3, c.doppler, c.rise).Bytes());
    EXPECT_EQ(found.kept.size(), 1u) << Describe(found.kept);
    if (found.kept.size() != 1) continue;
    EXPECT_NEAR(Seconds(found.kept[0].startSample), c.at, 0.08);
    EXPECT_NEAR(found.kept[0].dopplerHz, c.doppler, 1.5);
  }
}

TEST(ToneDetector, ALongBeatingEchoIsOneOverdenseEventNotAnAircraft) {
  // Strong enough to clip, and beating: its line wobbles, but it does not drift.
  for (const double split : {0.4, 1.5}) {
    SCOPED_TRACE(split);
    const Found found = Detect(Audio(20).Noise().Overdense(6.0, 4, 28, -9, split).Bytes());
    ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept) << " / " << Describe(found.rejected);
    EXPECT_EQ(found.kept[0].kind, EchoClass::kOverdense);
    EXPECT_NEAR(Seconds(found.kept[0].startSample), 6.0, 0.08);
    EXPECT_NEAR(found.kept[0].dopplerHz, -9, 2);
  }
}

TEST(ToneDetector, AFaintLongEchoIsFoundBelowTheBroadbandNoise) {
  // Peak amplitude 0.7 of the noise RMS: invisible to a level trigger.
  const Found found = Detect(Audio(20).Noise().Echo(9.0, 0.7, 0.5, -4).Bytes());
  ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept);
  EXPECT_NEAR(Seconds(found.kept[0].startSample), 9.0, 0.5);
}

// Plain noise (with a residual carrier, whose line must not stand out once taken away) for
// ten minutes: no echo.
TEST(ToneDetector, MinutesOfPlainNoiseGiveNoEcho) {
  const Found found = Detect(Audio(600, 23).Noise().Residual(0.35, -4).Bytes());
  EXPECT_TRUE(found.kept.empty()) << Describe(found.kept);
}

// Faint and short, a few hertz from a residual carrier: the spectra see too little of it over
// the carrier's spread, a search matched to a tone that starts and decays finds it.
TEST(ToneDetector, AFaintShortEchoBesideAResidualCarrierGivesOneEvent) {
  struct Case {
    double at, amplitude, decay, doppler;
  };
  const Case cases[] = {{10, 0.9, 0.08, 7}, {34, 0.9, 0.08, -5}, {34, 0.7, 0.08, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " s, " + std::to_string(c.doppler) + " Hz");
    // Noise as dense per hertz as a receiver's of 6 counts over 2.4 kHz.
    Audio audio(40, 11);
    audio.Noise([](double) { return 1.5 * kNoise; }).Residual(0.3, 2);
    EXPECT_TRUE(Detect(audio.Bytes()).kept.empty());
    const Found found = Detect(audio.Echo(c.at, c.amplitude, c.decay, c.doppler).Bytes());
    ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept);
    const ToneFinding& echo = found.kept[0];
    EXPECT_NEAR(Seconds(echo.startSample), c.at, 0.05);
    EXPECT_NEAR(echo.dopplerHz, c.doppler, 2);
    const double length = Seconds(echo.endSample - echo.startSample);
    EXPECT_GE(length, 0.1);
    EXPECT_LE(length, 3 * c.decay + 0.2);
    EXPECT_EQ(echo.kind, EchoClass::kUnderdense);
  }
}

TEST(ToneDetector, AResidualCarrierAndSlowlyRisingNoiseAreNoEchoes) {
  Audio audio(120, 7);
  audio.Noise([](double t) { return kNoise * (1 + t / 120); }).Residual(0.4, -3);
  const Found found = Detect(audio.Bytes());
  EXPECT_TRUE(found.kept.empty()) << Describe(found.kept);
  // An echo on top of the residual carrier is still one.
  audio.Echo(60, 3, 0.2, -3);
  const Found echo = Detect(audio.Bytes());
  ASSERT_EQ(echo.kept.size(), 1u) << Describe(echo.kept);
  EXPECT_NEAR(Seconds(echo.kept[0].startSample), 60, 0.08);
}

// Faint and a few tenths of a second long, on a residual carrier or a hertz from it: over the
// floor the carrier would leave there the echo stands only a few decibels.
TEST(ToneDetector, AFaintEchoOnAResidualCarrierGivesOneEvent) {
  struct Case {
    double amplitude, doppler;
    uint64_t seed;
  };
  const Case cases[] = {{0.7, 3.5, 13}, {0.7, 2.0, 14}, {0.6, 2.0, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amplitude) + ", " + std::to_string(c.doppler) + " Hz");
    Audio audio(130, c.seed);
    audio.Noise([](double) { return 1.5 * kNoise; }).Residual(0.3, 2.5);
    const Found found = Detect(audio.Echo(100, c.amplitude, 0.3, c.doppler).Bytes());
    ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept);
    EXPECT_NEAR(Seconds(found.kept[0].startSample), 100, 0.08);
    EXPECT_NEAR(found.kept[0].dopplerHz, c.doppler, 2);
  }
}

TEST(ToneDetector, AResidualCarrierDriftingAndFadingIsNoEcho) {
  Audio audio(600, 17);
  audio.Noise([](double) { return 1.5 * kNoise; }).Residual(0.4, -3, 0.5, 80);
  const Found found = Detect(audio.Bytes());
  EXPECT_TRUE(found.kept.empty()) << Describe(found.kept);
}

struct InterferenceCase {
  const char* name;
  std::function<void(Audio&)> add;
  EchoClass rejectedAs;
  double echoAt;  // an echo placed inside the interference
  double echoDoppler;
};

TEST(ToneDetector, InterferenceIsRejectedAndAnEchoInsideItIsStillFound) {
  const InterferenceCase cases[] = {
      {"lightning train",
       [](Audio& a) {
         for (double t : {30.0, 30.06, 30.11, 30.19, 30.27}) a.Click(t, 40);
       },
       EchoClass::kLightning, 30.08, 8},
      {"electric fence",
       [](Audio& a) {
         for (double t = 5; t < 60; t += 1.23) a.Click(t, 20, 0.002);
       },
       EchoClass::kLightning, 30.3, -5},
      {"aircraft", [](Audio& a) { a.Aircraft(5, 50, 90, -90, 2); }, EchoClass::kAircraft, 30.0,
       -18},
      // Hardly outside the band: mostly its drift while it lasts tells it from an echo.
      {"aircraft within the band", [](Audio& a) { a.Aircraft(5, 60, 40, -40, 2); },
       EchoClass::kAircraft, 20.0, -18},
      // Strong: what its line spreads to the bins a resolution or two beside it is no echo.
      {"strong aircraft", [](Audio& a) { a.Aircraft(5, 60, 90, -90, 5); }, EchoClass::kAircraft,
       40.0, 10},
      // A steady line just beyond the band's edge leaks into the band's last bins.
      {"line beside the band", [](Audio& a) { a.Aircraft(20, 4, 37, 36, 3); }, EchoClass::kOther,
       22.0, -15},
      {"voice burst", [](Audio& a) { a.Burst(30, 2.5, 2); }, EchoClass::kBurst, 30.8, 14},
  };
  for (const InterferenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Long enough for an aircraft to have gone before the end.
    Audio alone(80, 3);
    alone.Noise();
    c.add(alone);
    const Found rejected = Detect(alone.Bytes());
    EXPECT_TRUE(rejected.kept.empty()) << Describe(rejected.kept);
    EXPECT_TRUE(std::any_of(rejected.rejected.begin(), rejected.rejected.end(),
                            [&](const ToneFinding& f) { return f.kind == c.rejectedAs; }))
        << Describe(rejected.rejected);

    Audio withEcho(80, 3);
    withEcho.Noise().Echo(c.echoAt, 3, 0.2, c.echoDoppler);
    c.add(withEcho);
    const Found found = Detect(withEcho.Bytes());
    ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept);
    EXPECT_NEAR(Seconds(found.kept[0].startSample), c.echoAt, 0.15);
    EXPECT_NEAR(found.kept[0].dopplerHz, c.echoDoppler, 2);
  }
}

TEST(ToneDetector, AnAircraftSeenOnlyInPiecesIsRejectedOnceItsPiecesStepOn) {
  // A faint aircraft fading deeply inside the band: pieces of 1.5 s every 5 s along one line,
  // each too short to show its drift. The first two cannot be told from echoes yet; every later
  // one steps on along the line through them.
  auto pieces = [](Audio& a) {
    for (int k = 0; k < 9; ++k) {
      const double t = 10 + 5 * k;
      a.Aircraft(t, 1.5, 24 - 0.9 * (t - 10), 24 - 0.9 * (t + 1.5 - 10), 2);
    }
  };
  Audio alone(70, 6);
  alone.Noise();
  pieces(alone);
  const Found found = Detect(alone.Bytes());
  EXPECT_LE(found.kept.size(), 2u) << Describe(found.kept);
  EXPECT_GE(std::count_if(found.rejected.begin(), found.rejected.end(),
                          [](const ToneFinding& f) { return f.kind == EchoClass::kAircraft; }),
            1)
      << Describe(found.rejected);
  // An echo between two pieces, off their line, is still one.
  Audio withEcho(70, 6);
  withEcho.Noise().Echo(43.0, 3, 0.2, 15);
  pieces(withEcho);
  const Found echo = Detect(withEcho.Bytes());
  EXPECT_TRUE(std::any_of(echo.kept.begin(), echo.kept.end(), [](const ToneFinding& f) {
    return std::abs(Seconds(f.startSample) - 43.0) < 0.15 && std::abs(f.dopplerHz - 15) < 2;
  })) << Describe(echo.kept);
  EXPECT_LE(echo.kept.size(), 3u) << Describe(echo.kept);
}

TEST(ToneDetector, AnAircraftFollowedLongIsKeptThroughAFadeOfManySeconds) {
  // Followed from outside the band for half a minute, it fades out for 18 s inside the band and
  // comes back in short pieces where it was drifting to.
  constexpr double kRate = -75.0 / 35;  // Hz a second
  auto at = [](double t) { return 90 + kRate * (t - 5); };
  Audio audio(80, 8);
  audio.Noise().Aircraft(5, 35, at(5), at(40), 2);
  for (const double t : {58.0, 61.0}) audio.Aircraft(t, 1.2, at(t), at(t + 1.2), 2);
  const Found found = Detect(audio.Bytes());
  EXPECT_TRUE(found.kept.empty()) << Describe(found.kept);
  // An echo during the fade, 20 Hz off where the line is expected, is still one.
  audio.Echo(50, 3, 0.2, at(50) + 20);
  const Found echo = Detect(audio.Bytes());
  ASSERT_EQ(echo.kept.size(), 1u) << Describe(echo.kept) << " / " << Describe(echo.rejected);
  EXPECT_NEAR(Seconds(echo.kept[0].startSample), 50, 0.08);
}

// An aircraft drifting slowly down through the band stays near each frequency for a minute; an
// echo where it passed, beyond what its line spreads now, is measured as if it had not been.
TEST(ToneDetector, AnEchoBehindAnAircraftIsMeasuredAsWithoutIt) {
  auto line = [](double t) { return 40 - 80 * (t - 10) / 120; };
  struct Case {
    double at, doppler;
  };
  // 31 Hz above the line, which passed there 45 s before.
  const Case cases[] = {{98, line(98) + 31}, {104, line(104) + 31}, {110, line(110) + 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " s");
    auto echoAudio = [&](bool aircraft) {
      Audio audio(140, 5);
      audio.Noise([](double) { return 1.5 * kNoise; }).Echo(c.at, 3, 0.2, c.doppler);
      if (aircraft) audio.Aircraft(10, 120, line(10), line(130), 3);
      return audio.Bytes();
    };
    const Found alone = Detect(echoAudio(false));
    ASSERT_EQ(alone.kept.size(), 1u) << Describe(alone.kept);
    const Found found = Detect(echoAudio(true));
    ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept) << " / " << Describe(found.rejected);
    const ToneFinding& echo = found.kept[0];
    EXPECT_NEAR(Seconds(echo.startSample), c.at, 0.08);
    EXPECT_NEAR(echo.peakSnrDb, alone.kept[0].peakSnrDb, 2);
    EXPECT_NEAR(Seconds(echo.endSample - echo.startSample),
                Seconds(alone.kept[0].endSample - alone.kept[0].startSample), 0.1);
    EXPECT_NEAR(echo.dopplerHz, c.doppler, 1.5);
  }
}

// A strong aircraft followed beside the band for minutes stops the floor only where its line
// spreads: the receiver's noise halving meanwhile is followed in the band, and an echo there
// after it is measured as without the aircraft.
TEST(ToneDetector, TheFloorAwayFromAStrongAircraftFollowsTheNoise) {
  auto audio = [](bool aircraft) {
    Audio a(140, 4);
    a.Noise([](double t) { return t < 20 ? kNoise : kNoise / 2; }).Echo(90, 1.5, 0.2, 5);
    if (aircraft) a.Aircraft(10, 200, 200, 100, 8);
    return a.Bytes();
  };
  const Found alone = Detect(audio(false));
  ASSERT_EQ(alone.kept.size(), 1u) << Describe(alone.kept);
  const Found found = Detect(audio(true));
  ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept) << " / " << Describe(found.rejected);
  EXPECT_NEAR(Seconds(found.kept[0].startSample), 90, 0.08);
  EXPECT_NEAR(found.kept[0].peakSnrDb, alone.kept[0].peakSnrDb, 2);
}

// An aircraft drifting 2 Hz a second through the band, followed from outside it: an echo 13 Hz
// beside its line, where the line spreads in the spectra far more than the echo stands over the
// noise, is still found.
TEST(ToneDetector, AnEchoBesideAFollowedAircraftIsFound) {
  auto line = [](double t) { return 120 - 240 * (t - 10) / 120; };
  auto audio = [&](double echoAt, double beside) {
    Audio a(140, 3);
    a.Noise([](double) { return 1.5 * kNoise; }).Aircraft(10, 120, line(10), line(130), 5.8);
    if (echoAt > 0) a.Echo(echoAt, 2.1, 0.16, line(echoAt) + beside);
    return a.Bytes();
  };
  const Found alone = Detect(audio(0, 0));
  EXPECT_TRUE(alone.kept.empty()) << Describe(alone.kept);
  struct Case {
    double at, beside;
  };
  const Case cases[] = {{60, 13}, {62, 13}, {62, -13}, {64, 13}, {68, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " s, " + std::to_string(c.beside) + " Hz beside");
    const Found found = Detect(audio(c.at, c.beside));
    ASSERT_EQ(found.kept.size(), 1u) << Describe(found.kept) << " / " << Describe(found.rejected);
    EXPECT_NEAR(Seconds(found.kept[0].startSample), c.at, 0.1);
    EXPECT_EQ(found.kept[0].kind, EchoClass::kUnderdense);
  }
}

// A residual carrier raises the floor of the bins it leaks to: the line of an aircraft crossing
// it must still be read where it is, or it is lost there and its pieces pass for echoes.
TEST(ToneDetector, AnAircraftCrossingAResidualCarrierIsFollowedThroughIt) {
  for (const uint64_t seed : {2, 3, 4}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Audio audio(90, seed);
    audio.Noise([](double) { return 1.5 * kNoise; }).Residual(0.55, 2.2);
    audio.Aircraft(5, 76, 41, -41, 3.6);
    const Found found = Detect(audio.Bytes());
    EXPECT_TRUE(found.kept.empty()) << Describe(found.kept);
    EXPECT_TRUE(std::any_of(found.rejected.begin(), found.rejected.end(), [](const ToneFinding& f) {
      return f.kind == EchoClass::kAircraft;
    })) << Describe(found.rejected);
  }
}

TEST(ToneDetector, TheSameSamplesGiveTheSameFindingsInAnyPieces) {
  const std::vector<uint8_t> samples =
      Audio(30, 5).Noise().Echo(7, 2, 0.1, 3).Echo(18, 1.2, 0.4, -12).Click(22, 30).Bytes();
  const Found whole = Detect(samples);
  ToneDetector detector({kTone}, kRate);
  std::vector<ToneFinding> pieces;
  size_t at = 0;
  for (size_t step = 1; at < samples.size(); step = step * 7 % 5000 + 1) {
    const size_t n = std::min(step, samples.size() - at);
    detector.Process(samples.data() + at, n);
    at += n;
    for (size_t i = 0; i < detector.HappeningCount(); ++i) {
      const ToneHappening& h = detector.Happenings()[i];
      if (h.kind == ToneHappening::Kind::kEchoClosed && h.finding.kept) pieces.push_back(h.finding);
    }
  }
  ASSERT_EQ(pieces.size(), whole.kept.size());
  ASSERT_EQ(whole.kept.size(), 2u) << Describe(whole.kept);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].startSample, whole.kept[i].startSample);
    EXPECT_EQ(pieces[i].endSample, whole.kept[i].endSample);
    EXPECT_EQ(pieces[i].dopplerHz, whole.kept[i].dopplerHz);
  }
}

// Digital silence (a sound card read before anything plays into it, a muted input) is no noise:
// the echoes around it are those of the same audio without it, and the noise coming back is no
// interference.
TEST(ToneDetector, DigitalSilenceTeachesTheFloorNothing) {
  const std::vector<uint8_t> audio = Audio(12, 4)
                                         .Noise()
                                         .Echo(2.5, 4, 0.1, 8)
                                         .Echo(5.0, 3, 0.25, -12)
                                         .Echo(7.8, 6, 0.06, 17)
                                         .Bytes();
  const Found alone = Detect(audio);
  ASSERT_EQ(alone.kept.size(), 3u) << Describe(alone.kept);
  struct Case {
    const char* name;
    double before;  // seconds of silence before the audio
    double cutAt;   // where a silence within it begins
    double within;  // its seconds
  };
  const Case cases[] = {
      {"a second and a half before", 1.5, 0, 0},
      {"a minute before", 60, 0, 0},
      {"two minutes between two echoes", 0, 4.0, 120},
      {"before and between", 2.25, 6.5, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cut = static_cast<size_t>(c.cutAt * kRate);
    std::vector<uint8_t> samples(static_cast<size_t>(c.before * kRate), 128);
    samples.insert(samples.end(), audio.begin(), audio.begin() + static_cast<std::ptrdiff_t>(cut));
    samples.insert(samples.end(), static_cast<size_t>(c.within * kRate), 128);
    samples.insert(samples.end(), audio.begin() + static_cast<std::ptrdiff_t>(cut), audio.end());
    const Found found = Detect(samples);
    EXPECT_EQ(found.rejected.size(), alone.rejected.size()) << Describe(found.rejected);
    EXPECT_EQ(found.kept.size(), alone.kept.size()) << Describe(found.kept);
    if (found.kept.size() != alone.kept.size()) continue;
    for (size_t i = 0; i < found.kept.size(); ++i) {
      const ToneFinding& a = alone.kept[i];
      const ToneFinding& f = found.kept[i];
      const double shift = c.before + (Seconds(a.startSample) > c.cutAt ? c.within : 0);
      EXPECT_NEAR(Seconds(f.startSample), Seconds(a.startSample) + shift, 0.03) << i;
      EXPECT_NEAR(Seconds(f.endSample - f.startSample), Seconds(a.endSample - a.startSample), 0.05)
          << i;
      EXPECT_NEAR(f.dopplerHz, a.dopplerHz, 0.5) << i;
      EXPECT_EQ(f.kind, a.kind) << i;
    }
  }
}

TEST(ToneDetector, OptionsOutsideTheirRangesAreRefusedWithTheReason) {
  struct Case {
    ToneOptions options;
    int rate;
    const char* says;
  };
  const Case cases[] = {
      {{150}, 11025, "the tone 150 Hz is outside 200..5112.5 Hz"},
      {{5200}, 11025, "the tone"},
      {{1000, 2}, 11025, "the tone threshold 2 dB is outside 3..30 dB"},
      {{1000, 12, 200}, 11025, "the Doppler half-width 200 Hz"},
      {{1000, 12, 30, 3}, 11025, "the shortest echo 3 s"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CheckToneOptions(c.options, c.rate, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_THROW(ToneDetector(c.options, c.rate), std::invalid_argument);
  }
  std::string error;
  EXPECT_TRUE(CheckToneOptions({5200}, 44100, &error)) << error;
}

}  // namespace
}  // namespace sky
