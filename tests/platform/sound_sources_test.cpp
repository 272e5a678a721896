// The sound file decoder and the raw stream source, on small generated files and pipes.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <thread>

#include "platform/sound_file_decoder.h"
#include "platform/stdin_sample_source.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Writes interleaved float frames as a file of the given libsndfile format.
void WriteSound(const fs::path& path, int format, int rate, int channels,
                const std::vector<float>& frames) {
  // For writing, libsndfile takes the rate, channel count and format from this struct, so they
  // must be set before sf_open; the other fields stay zero.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed assertion leaves this helper alone, not the calling test, which runs on. With no
  // handle to ask, sf_strerror(nullptr) gives the reason of the last failed open.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // Counts frames, not floats: 96000 floats in three channels are 32000 frames.
  sf_writef_float(f, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
  sf_close(f);
}

// Gathers the decoder's output until Read returns 0, which marks the end. The chunk is smaller
// than the sounds read here, so the decoder has to keep its place from one call to the next.
std::vector<uint8_t> ReadAll(SoundFileDecoder& d) {
  std::vector<uint8_t> out;
  uint8_t chunk[1000];
  while (size_t n = d.Read(chunk, sizeof chunk)) out.insert(out.end(), chunk, chunk + n);
  return out;
}

TEST(SoundFileDecoderTest, EightBitMonoAtARecordingRateComesBackSampleForSample) {
  const test::TempFolder dir("sky_sound_sources");
  std::vector<uint8_t> expected;
  // 37 is odd, so the pattern runs through all 256 byte values before it repeats (0, 37, 74, ...),
  // and a lost or shifted sample shows.
  for (int i = 0; i < 3000; ++i) expected.push_back(static_cast<uint8_t>((i * 37) % 256));
  // The raw bytes are written as they are, so the file holds exactly these samples.
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* f = sf_open((dir / "u8.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_write_raw(f, expected.data(), static_cast<sf_count_t>(expected.size()));
  sf_close(f);
  SoundFileDecoder d;
  std::string error;
  ASSERT_TRUE(d.Open(dir / "u8.wav", 44100, &error)) << error;
  // The requested 44100 is not forced on the file: 22050 is a rate the decoder leaves alone, which
  // is what lets the bytes below match exactly.
  EXPECT_EQ(d.OutputRate(), 22050);
  EXPECT_EQ(ReadAll(d), expected);
}

TEST(SoundFileDecoderTest, RateIsKeptOrConvertedAndChannelsAreMixed) {
  const test::TempFolder dir("sky_sound_sources");
  struct Case {
    int format, fileRate, channels, targetRate, outputRate;
  };
  // The first two files keep their own rate although another was asked for; the 48000, 8000 and
  // 16000 Hz files come out at the target rate.
  const Case cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, 44100, 11025},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 11025, 44100},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 44100, 44100},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, 11025, 11025},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 16000, 3, 22050, 22050},
  };
  for (const auto& c : cases) {
    // Two seconds: one of silence, then a 500 Hz tone at half scale in every channel but the
    // second, which carries the tone's negative.
    const int frames = 2 * c.fileRate;
    std::vector<float> data;
    for (int i = 0; i < frames; ++i) {
      // The silent second is 500 whole periods long, so the sine starts from zero when it sets in
      // and adds no click of its own.
      const float tone =
          i < c.fileRate
              ? 0.0f
              : 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 500 * i / c.fileRate));
      for (int ch = 0; ch < c.channels; ++ch) data.push_back(ch == 1 ? -tone : tone);
    }
    // WAV and FLAC cases share this one name, so the extension says nothing about the format; each
    // case writes over the one before.
    const fs::path path = dir / "case.snd";
    WriteSound(path, c.format, c.fileRate, c.channels, data);
    SoundFileDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(path, c.targetRate, &error)) << error;
    EXPECT_EQ(d.OutputRate(), c.outputRate);
    EXPECT_EQ(d.FileChannels(), c.channels);
    const auto out = ReadAll(d);
    // One byte per output sample after mixing, so two seconds at 44100 are 88200 bytes, give or
    // take two.
    EXPECT_NEAR(static_cast<double>(out.size()), 2.0 * c.outputRate, 2) << c.fileRate;
    // Mixed amplitude: channels 0 and 2.. carry the tone, channel 1 its negative.
    const double mixed = 0.5 * (c.channels == 1 ? 1 : (c.channels - 2.0) / c.channels) * 128;
    int quietPeak = 0, tonePeak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      const int m = std::abs(out[i] - 128);
      // A tenth of a second on both sides of the change is left out, so that rate conversion
      // blurring the edge counts for neither peak. At 44100 silence is judged before sample 39690
      // and the tone after 48510.
      if (i < static_cast<size_t>(c.outputRate) * 9 / 10) quietPeak = std::max(quietPeak, m);
      if (i > static_cast<size_t>(c.outputRate) * 11 / 10) tonePeak = std::max(tonePeak, m);
    }
    EXPECT_LE(quietPeak, 1) << c.fileRate;
    EXPECT_NEAR(tonePeak, mixed, 2) << c.fileRate << " " << c.channels;
  }
}

// The quantiser as it was first written, through the C library's rounding.
uint8_t ReferenceQuantise(float sample) {
  // The product is exact in double, and lround takes halves away from zero: 0.5 / 128 gives 129,
  // -0.5 / 128 gives 127. A sample of 1.0 gives 256, which the clamp brings to 255.
  const long v = std::lround(static_cast<double>(sample) * 128.0) + 128;
  return static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
}

TEST(QuantiseToUnsigned8Test, AgreesWithLibraryRoundingForEveryFloatWhereRoundingHappens) {
  // Every float of magnitude 2^-10 .. 2^9 (each exponent, every mantissa, both signs): the whole
  // range in which the result is neither 128 nor held at 0 or 255. Elsewhere a sparse sweep and
  // the special values.
  auto check = [](uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    if (QuantiseToUnsigned8(f) != ReferenceQuantise(f)) {
      // The bits identify the float exactly where the printed value may be rounded. Returning
      // false lets the sweeps stop at the first mismatch instead of reporting millions.
      ADD_FAILURE() << "bits " << std::hex << bits << " value " << f;
      return false;
    }
    return true;
  };
  for (uint32_t sign : {0u, 0x80000000u}) {
    // Biased exponents 117 to 135. At 2^-10 the scaled sample is 0.125, short of the half that
    // would move it off 128, and from magnitude 1 the result is held, so the sweep overlaps both
    // flat parts.
    for (uint32_t exponent = 127 - 10; exponent <= 127 + 8; ++exponent) {
      for (uint32_t mantissa = 0; mantissa < (1u << 23); ++mantissa) {
        if (!check(sign | (exponent << 23) | mantissa)) return;
      }
    }
  }
  // The counter has 64 bits because a 32-bit one would wrap to 0 and never pass 0xFFFFFFFF.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    if (!check(static_cast<uint32_t>(bits))) return;
  }
  for (float f : {0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                  std::numeric_limits<float>::denorm_min(), 7.2057594e16f, 7.2057594e16f * 2}) {
    // The result is ignored on purpose: the special values are few, so the rest are still tried
    // after a mismatch.
    check(std::bit_cast<uint32_t>(f));
  }
}

TEST(SoundFileDecoderTest, EverySixteenBitValueDecodesAsTheLibrarysFloatRoundedToEightBits) {
  const test::TempFolder dir("sky_sound_sources");
  std::vector<short> all;
  // The counter is an int since a short could never exceed 32767 and end the loop.
  for (int v = -32768; v <= 32767; ++v) all.push_back(static_cast<short>(v));
  const fs::path path = dir / "all16.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_write_short(f, all.data(), static_cast<sf_count_t>(all.size()));
  sf_close(f);
  // The reference is read back through libsndfile, which scales 16-bit samples by 1 / 32768. Value
  // 128 becomes 0.5 after scaling by 128 and rounds up to 129; 127 stays at 128.
  std::vector<float> floats(all.size());
  SF_INFO readInfo{};
  f = sf_open(path.c_str(), SFM_READ, &readInfo);
  ASSERT_EQ(sf_read_float(f, floats.data(), static_cast<sf_count_t>(floats.size())),
            static_cast<sf_count_t>(floats.size()));
  sf_close(f);

  SoundFileDecoder d;
  std::string error;
  ASSERT_TRUE(d.Open(path, 44100, &error)) << error;
  const auto out = ReadAll(d);
  ASSERT_EQ(out.size(), all.size());
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], ReferenceQuantise(floats[i])) << "sample value " << all[i];
  }
}

TEST(SoundFileDecoderTest, RatesBelowTheFloorAreRefusedWithTheRateNamed) {
  const test::TempFolder dir("sky_sound_sources");
  // A short file whose header claims a rate that a conversion would blow up to hours of audio.
  for (int rate : {1, 999}) {
    const fs::path path = dir / ("slow" + std::to_string(rate) + ".wav");
    // At a claimed rate of 1 these 5000 samples would last 5000 seconds, or 220,500,000 samples at
    // 44100.
    WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, rate, 1, std::vector<float>(5000, 0.25f));
    SoundFileDecoder d;
    std::string error;
    EXPECT_FALSE(d.Open(path, 44100, &error)) << rate;
    EXPECT_NE(error.find("claims " + std::to_string(rate) + " samples per second"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(path.filename().string()), std::string::npos) << error;
  }
  const fs::path slowest = dir / "slowest.wav";
  WriteSound(slowest, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, kMinimumFileRate, 1,
             std::vector<float>(1000, 0.25f));
  SoundFileDecoder d;
  std::string error;
  // The bound is inclusive: a file at kMinimumFileRate itself opens.
  ASSERT_TRUE(d.Open(slowest, 44100, &error)) << error;
  // One second at the floor converts to about one second at the output rate.
  EXPECT_NEAR(static_cast<double>(ReadAll(d).size()), 44100, 100);
}

TEST(SoundFileDecoderTest, UnreadableFileOrBadRateGivesAMessageNamingIt) {
  const test::TempFolder dir("sky_sound_sources");
  const fs::path junk = dir / "junk.wav";
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("RIFF this is not a sound file", f);
  std::fclose(f);
  struct Case {
    fs::path path;
    int rate;
    std::string mentions;
  };
  // The third case is wrong twice, with a junk file and an unsupported rate; the message has to be
  // the one about the rate.
  const Case cases[] = {{junk, 44100, "junk.wav"},
                        {dir / "missing.wav", 44100, "missing.wav"},
                        {junk, 48000, "11025, 22050 or 44100"}};
  for (const auto& c : cases) {
    SoundFileDecoder d;
    std::string error;
    EXPECT_FALSE(d.Open(c.path, c.rate, &error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    uint8_t b[10];
    // After a failed Open, Read reports the end at once, so a read loop stops instead of seeing
    // stale data.
    EXPECT_EQ(d.Read(b, sizeof b), 0u);
  }
  EXPECT_TRUE(fs::exists(junk));
}

TEST(StdinSampleSourceTest, ReadsWholeChunksUntilTheEndAndCancelEndsAWaitOnASilentPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<uint8_t> sent(2500);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 13);
  std::thread writer([&] {
    // In pieces, so reads have to gather several writes into one chunk.
    for (size_t at = 0; at < sent.size(); at += 300) {
      const size_t n = std::min<size_t>(300, sent.size() - at);
      ASSERT_EQ(write(fds[1], sent.data() + at, n), static_cast<ssize_t>(n));
    }
    // Closing the write end is what gives the reader its end of file; without it the last Read
    // would go on waiting.
    close(fds[1]);
  });
  StdinSampleSource source(fds[0]);
  std::vector<uint8_t> got;
  uint8_t chunk[1000];
  std::vector<size_t> sizes;
  while (size_t n = source.Read(chunk, sizeof chunk)) {
    sizes.push_back(n);
    got.insert(got.end(), chunk, chunk + n);
  }
  writer.join();
  close(fds[0]);
  EXPECT_EQ(got, sent);
  // Read returns less than the chunk just at the end: 2500 bytes sent in pieces of 300 arrive as
  // 1000, 1000 and 500.
  EXPECT_EQ(sizes, (std::vector<size_t>{1000, 1000, 500}));

  // Nothing is written to this pipe and its write end stays open, so neither data nor an end of
  // file can finish the Read below.
  ASSERT_EQ(pipe(fds), 0);
  StdinSampleSource silent(fds[0]);
  std::thread canceller([&] {
    // The pause gives the main thread time to be waiting in Read, so that Cancel has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    silent.Cancel();
  });
  EXPECT_EQ(silent.Read(chunk, sizeof chunk), 0u);
  // Joined before the descriptors are closed, since Cancel may still be running when Read has
  // returned.
  canceller.join();
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace sky
