/*
 * Drives a wave view from a WAV file on disk to the pixels it paints, and checks what each step
 * leaves behind. Most tests choose the view mode, write a generated file, load it with FileView
 * for a given width and height, then paint a surface and look at single columns of it. Loading
 * fills the labels and the stored envelopes or spectra, and painting works from that stored state,
 * so the order mode, load, paint matters. Two tests go past the view and call ComputeEnvelopes and
 * DurationText directly.
 */
#include "viewer/wave_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "support/temp_folder.h"
#include "viewer/duration_text.h"
#include "viewer/spectrum_color.h"
#include "viewer/wav_fixture.h"

namespace sky {
namespace {

using test::HeaderFields;
using test::NoiseBytes;
using test::WavBytes;
using test::WriteFileBytes;

constexpr int kW = 399;
constexpr int kH = kViewHeight;

// GoogleTest builds a new fixture for each test, so mode, fill, contrast and files set by one test
// do not reach the next. Within a test the view is shared, and several loops rely on that to load
// one file over another.
class WaveViewTest : public ::testing::Test {
 protected:
  // Loops pass the same name again and count on the new bytes replacing the old file.
  std::filesystem::path Wav(const std::string& name, const std::string& bytes) {
    const auto p = dir_.path() / name;
    WriteFileBytes(p, bytes);
    return p;
  }
  // Each call paints a new surface, so two calls can be compared pixel by pixel. The width should
  // be the one last loaded with FileView, because the envelopes are computed for that width.
  PixelSurface Paint(int width = kW) const {
    PixelSurface s(width, kH);
    view_.PaintView(s);
    return s;
  }
  // Rows of the column that hold the colour.
  static std::set<int> RowsOf(const PixelSurface& s, int x, Color c) {
    std::set<int> rows;
    for (int y = 0; y < s.Height(); ++y) {
      if (s.Pixel(x, y) == c) rows.insert(y);
    }
    return rows;
  }
  void ExpectLabels(const std::string& name, const std::string& time, const std::string& format) {
    EXPECT_EQ(view_.LabelName(), name);
    EXPECT_EQ(view_.LabelTime(), time);
    EXPECT_EQ(view_.LabelFormat(), format);
  }
  test::TempFolder dir_{"sky_viewer"};
  WaveView view_;
};

TEST_F(WaveViewTest, AcceptedFileSetsTheThreeLabels) {
  view_.SetViewMode(ViewMode::kOscillogram);
  // 57660 bytes at 11025 a second last 5.2299 s; the label cuts this to 5.22, where rounding would
  // give 5.23.
  const auto p = Wav("6_3_2024_13-5_1.wav", WavBytes(NoiseBytes(57660, 1)));
  EXPECT_EQ(view_.FileView(p, kW, kH), WaveReadResult::kAccepted);
  EXPECT_TRUE(view_.WaveLoaded());
  ExpectLabels("Файл: 6_3_2024_13-5_1.wav", "Время: 5.22 c.",
               "Формат звука: PCM, 11025Гц, 8 бит, моно");
  HeaderFields h;
  h.rate = 22050;
  h.bits = 16;  // passes on its rate and is drawn byte by byte
  EXPECT_EQ(view_.FileView(Wav("b.wav", WavBytes(NoiseBytes(100, 2), h)), kW, kH),
            WaveReadResult::kAccepted);
  EXPECT_EQ(view_.LabelFormat(), "Формат звука: PCM, 22050Гц, 16 бит, моно");
}

TEST_F(WaveViewTest, HeaderChecksRejectWithTheUnsupportedTexts) {
  struct Case {
    const char* what;
    HeaderFields h;
  };
  // Starts from the default header, which is accepted, and changes just what the case names, so a
  // rejection can have no other cause.
  auto with = [](auto change) {
    HeaderFields h;
    change(h);
    return h;
  };
  // 7999 and 192001 lie one step outside the 8-bit rates accepted at the end of this test. 16 bits
  // at 8000 fails although 8 bits at 8000 passes and 16 bits at 22050 passes, so rate and sample
  // size are judged together.
  const Case cases[] = {
      {"riff", with([](HeaderFields& h) { h.riff = "RIFX"; })},
      {"wave", with([](HeaderFields& h) { h.wave = "wave"; })},
      {"fmt", with([](HeaderFields& h) { h.fmt = "FMT "; })},
      {"data", with([](HeaderFields& h) { h.data = "fact"; })},
      {"stereo", with([](HeaderFields& h) { h.channels = 2; })},
      {"rate 0", with([](HeaderFields& h) { h.rate = 0; })},
      {"16 bit at 8000", with([](HeaderFields& h) { h.rate = 8000, h.bits = 16; })},
      {"8 bit at 1", with([](HeaderFields& h) { h.rate = 1; })},
      {"8 bit at 10", with([](HeaderFields& h) { h.rate = 10; })},
      {"8 bit at 7999", with([](HeaderFields& h) { h.rate = 7999; })},
      {"8 bit at 192001", with([](HeaderFields& h) { h.rate = 192001; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_.SetViewMode(ViewMode::kOscillogram);
    // An accepted file goes in before every bad one. Without it, the checks below for no loaded
    // wave and no lime pixels would hold even if a rejection left the old picture in place.
    ASSERT_EQ(view_.FileView(Wav("good.wav", WavBytes(NoiseBytes(500, 3))), kW, kH),
              WaveReadResult::kAccepted);
    EXPECT_EQ(view_.FileView(Wav("x.wav", WavBytes(NoiseBytes(500, 3), c.h)), kW, kH),
              WaveReadResult::kUnsupported);
    EXPECT_FALSE(view_.WaveLoaded());
    ExpectLabels("Файл:x.wav - неподдерживаемый формат", "Время:", "Формат:");
    EXPECT_EQ(RowsOf(Paint(), 100, kWaveLime).size(), 0u);  // nothing drawn
  }
  // An 18-byte fmt chunk moves "data" away from offset 36; a header cut short fails too.
  std::string long_fmt = WavBytes(NoiseBytes(100, 4));
  // The explicit count is needed: without it the literal would end at its first zero byte and
  // nothing would be inserted.
  long_fmt.insert(36, "\0\0", 2);
  EXPECT_EQ(view_.FileView(Wav("f18.wav", long_fmt), kW, kH), WaveReadResult::kUnsupported);
  // 38 bytes end two characters into the "data" tag that starts at offset 36.
  EXPECT_EQ(view_.FileView(Wav("cut.wav", WavBytes({}).substr(0, 38)), kW, kH),
            WaveReadResult::kUnsupported);
  // 8 bits at a sound card's rate the recorder does not use still passes, from the lowest to the
  // highest.
  for (const uint32_t rate : {8000u, 48000u, 192000u}) {
    HeaderFields odd;
    odd.rate = rate;
    EXPECT_EQ(view_.FileView(Wav("odd.wav", WavBytes(NoiseBytes(100, 5), odd)), kW, kH),
              WaveReadResult::kAccepted)
        << rate;
  }
}

TEST_F(WaveViewTest, MissingFileOrFolderChangesNothing) {
  view_.SetViewMode(ViewMode::kOscillogram);
  ASSERT_EQ(view_.FileView(Wav("a.wav", WavBytes(NoiseBytes(3000, 6))), kW, kH),
            WaveReadResult::kAccepted);
  const std::string name = view_.LabelName(), time = view_.LabelTime(),
                    format = view_.LabelFormat();
  const auto before = Paint().Pixels();
  // The width differs from the loaded one on purpose: if a failed load still recomputed the
  // envelopes for 200 columns, the repaint at the old width would no longer match.
  EXPECT_EQ(view_.FileView(dir_.path() / "none.wav", 200, kH), WaveReadResult::kNoFile);
  EXPECT_EQ(view_.FileView(dir_.path(), 200, kH), WaveReadResult::kNoFile);
  ExpectLabels(name, time, format);
  EXPECT_TRUE(view_.WaveLoaded());
  EXPECT_EQ(Paint().Pixels(), before);
}

TEST_F(WaveViewTest, UnreadableFileChangesOnlyTheNameLabel) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  view_.SetViewMode(ViewMode::kOscillogram);
  ASSERT_EQ(view_.FileView(Wav("a.wav", WavBytes(NoiseBytes(3000, 7))), kW, kH),
            WaveReadResult::kAccepted);
  const auto locked = Wav("locked.wav", WavBytes(NoiseBytes(100, 8)));
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  EXPECT_EQ(view_.FileView(locked, kW, kH), WaveReadResult::kOpenFailed);
  // Time and format still describe a.wav: 3000 / 11025 = 0.272 s, shown as 0.27. An open failure
  // keeps the old wave, unlike an unsupported header, which drops it.
  ExpectLabels("Файл:locked.wav - Ошибка при открытии файла!", "Время: 0.27 c.",
               "Формат звука: PCM, 11025Гц, 8 бит, моно");
  EXPECT_TRUE(view_.WaveLoaded());
}

TEST_F(WaveViewTest, ClearBlanksViewAndLabels) {
  view_.SetViewMode(ViewMode::kOscillogram);
  ASSERT_EQ(view_.FileView(Wav("a.wav", WavBytes(NoiseBytes(3000, 9))), kW, kH),
            WaveReadResult::kAccepted);
  view_.Clear();
  EXPECT_FALSE(view_.WaveLoaded());
  ExpectLabels("Файл:", "Время:", "Формат:");
  const auto pixels = Paint().Pixels();
  EXPECT_TRUE(
      std::all_of(pixels.begin(), pixels.end(), [](Color c) { return c == kViewBackground; }));
}

TEST_F(WaveViewTest, ConstantBytesDrawOneFlatLineAtTheirRow) {
  struct Case {
    uint8_t byte;
    int row;
  };
  view_.SetViewMode(ViewMode::kOscillogram);
  // Rows count downwards, so a larger byte is drawn higher up.
  for (const Case c : {Case{0, 142}, Case{128, 79}, Case{255, 15}}) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    ASSERT_EQ(view_.FileView(Wav("c.wav", WavBytes(std::vector<uint8_t>(5000, c.byte))), kW, kH),
              WaveReadResult::kAccepted);
    // The envelopes store heights from the bottom, hence kH - row. A sample's column is trunc(i /
    // size * (width - 10) + 5), so sample 0 falls in column 5 and sample 4999 in trunc(0.9998 *
    // 389 + 5) = 393, which is kW - 6.
    EXPECT_EQ(view_.UpperEnvelope()[5], kH - c.row);
    EXPECT_EQ(view_.LowerEnvelope()[kW - 6], kH - c.row);
    const PixelSurface s = Paint();
    // The line covers fewer columns than the envelopes hold: it runs from 10 to kW - 12 = 387.
    for (int x = 10; x <= kW - 12; ++x)
      ASSERT_EQ(RowsOf(s, x, kWaveLime), std::set<int>{c.row}) << x;
    EXPECT_TRUE(RowsOf(s, 9, kWaveLime).empty());
    EXPECT_TRUE(RowsOf(s, kW - 11, kWaveLime).empty());  // the end pixel is left out
  }
}

TEST_F(WaveViewTest, FillModeStrokesGreenBetweenTheEnvelopes) {
  // Alternating 0 and 255: the envelopes are rows 15 and 142 in every column.
  std::vector<uint8_t> square(8000);
  // Runs of three equal bytes. About 20 samples share a column at this width, so each column sees
  // both extremes.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 3) % 2 ? 255 : 0;
  view_.SetViewMode(ViewMode::kOscillogram);
  ASSERT_EQ(view_.FileView(Wav("sq.wav", WavBytes(square)), kW, kH), WaveReadResult::kAccepted);
  std::set<int> band;
  // The band leaves out rows 15 and 142 themselves, which stay lime when the fill is on.
  for (int y = 16; y < 142; ++y) band.insert(y);
  EXPECT_EQ(RowsOf(Paint(), 200, kWaveLime), (std::set<int>{15, 142}));
  EXPECT_TRUE(RowsOf(Paint(), 200, kWaveFillGreen).empty());
  // No file is loaded after the toggle, so the fill has to come from the envelopes already stored.
  view_.ToggleFillMode();
  EXPECT_TRUE(view_.FillMode());
  const PixelSurface filled = Paint();
  EXPECT_EQ(RowsOf(filled, 200, kWaveLime), (std::set<int>{15, 142}));
  EXPECT_EQ(RowsOf(filled, 200, kWaveFillGreen), band);
  // Column 10 is where the line begins, and the fill does not reach it.
  EXPECT_TRUE(RowsOf(filled, 10, kWaveFillGreen).empty());
}

TEST_F(WaveViewTest, NarrowViewDrawsNoLine) {
  view_.SetViewMode(ViewMode::kOscillogram);
  view_.SetFillMode(true);
  // At width 21 the drawn columns would run from 10 to 21 - 12 = 9, an empty range.
  ASSERT_EQ(view_.FileView(Wav("n.wav", WavBytes(NoiseBytes(2000, 10))), 21, kH),
            WaveReadResult::kAccepted);
  const auto pixels = Paint(21).Pixels();
  EXPECT_TRUE(
      std::all_of(pixels.begin(), pixels.end(), [](Color c) { return c == kViewBackground; }));
}

TEST(EnvelopeTest, ViewsNarrowerThanTenColumnsWriteOnlyColumnsOfTheArrays) {
  // Below 10 columns the column formula runs leftwards from 5 and, for the narrowest views,
  // past column 0; those samples have no column. Guards on both sides catch a stray write.
  struct Guarded {
    // Members lie in memory in this order, so a write below column 0 of upper lands in before and
    // one past the end of lower lands in after. Overruns between upper and lower show up in the
    // column check instead.
    Envelope before, upper, lower, after;
  };
  struct Case {
    int width;
    int lowest;  // trunc(999 / 1000 * (width - 10) + 5), the last sample's column, if >= 0
  };
  // With 1000 samples, width 6 gives trunc(0.999 * -4 + 5) = 1. Width 1 gives 0.999 * -9 + 5 =
  // -3.99, which is no column, so the lowest one written is 0. At width 10 the factor is zero and
  // all samples share column 5.
  const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 1}, {9, 4}, {10, 5}};
  WaveData data;
  data.header.dataSize = 1000;
  data.bytes.assign(1000, 255);
  for (const Case c : cases) {
    SCOPED_TRACE(c.width);
    constexpr uint8_t kUntouched = 0xAB;
    auto g = std::make_unique<Guarded>();
    for (Envelope* e : {&g->before, &g->upper, &g->lower, &g->after}) e->fill(kUntouched);
    ComputeEnvelopes(data, c.width, kH, g->upper, g->lower);
    for (const Envelope* e : {&g->before, &g->after}) {
      EXPECT_TRUE(std::all_of(e->begin(), e->end(), [](uint8_t v) { return v == kUntouched; }));
    }
    for (int x = 0; x < kEnvelopeColumns; ++x) {
      // Sample 0 lands in column 5 at any width, so the written columns are lowest to 5. The bytes
      // are all 255, so both envelopes hold the height of row 15.
      const uint8_t expected = x >= c.lowest && x <= 5 ? kH - 15 : kUntouched;
      ASSERT_EQ(g->upper[x], expected) << x;
      ASSERT_EQ(g->lower[x], expected) << x;
    }
  }
}

TEST_F(WaveViewTest, MissingBytesDrawAtTheBottomWithoutBeingAllocated) {
  view_.SetViewMode(ViewMode::kOscillogram);
  // The third argument is the data size the header claims: 8000 bytes, of which 4000 are there.
  // The duration follows the claim, 8000 / 11025 = 0.725 s.
  const auto p = Wav("short.wav", WavBytes(std::vector<uint8_t>(4000, 255), {}, 8000));
  ASSERT_EQ(view_.FileView(p, kW, kH), WaveReadResult::kAccepted);
  EXPECT_EQ(view_.LabelTime(), "Время: 0.72 c.");
  const PixelSurface s = Paint();
  // The present bytes end at column 0.5 * 389 + 5 = 199, so column 100 shows 255 and column 300
  // the missing bytes as 0.
  EXPECT_EQ(RowsOf(s, 100, kWaveLime), std::set<int>{15});
  EXPECT_EQ(RowsOf(s, 300, kWaveLime), std::set<int>{142});

  // A claim of 4 GiB - 1 bytes is read only as far as the file goes.
  const auto huge = Wav("huge.wav", WavBytes(std::vector<uint8_t>(1000, 255), {}, 0xFFFFFFFF));
  WaveData data;
  ASSERT_EQ(ReadWaveFile(huge, data), WaveReadResult::kAccepted);
  EXPECT_EQ(data.Size(), 0xFFFFFFFFu);
  EXPECT_EQ(data.bytes.size(), 1000u);
  ASSERT_EQ(view_.FileView(huge, kW, kH), WaveReadResult::kAccepted);
  const PixelSurface h = Paint();
  // Against so large a claim the 1000 real bytes all fall in column 5, left of the drawn line, so
  // only missing bytes show.
  for (int x = 10; x <= kW - 12; ++x) ASSERT_EQ(RowsOf(h, x, kWaveLime), std::set<int>{142}) << x;
  view_.SetViewMode(ViewMode::kSpectrogram);
  // The file is loaded again after the mode change, so that there are spectra to look at.
  ASSERT_EQ(view_.FileView(huge, kW, kH), WaveReadResult::kAccepted);
  EXPECT_NE(view_.Columns()[kW - 1][0], 0);  // zeros are full negative swing, not silence
}

TEST_F(WaveViewTest, MissingBytesGiveTheSameEnvelopesAsPresentZeros) {
  struct Case {
    size_t claimed;
    int width;
  };
  // 300 samples are fewer than the 389 columns they spread over, so some columns get none; 200000
  // put hundreds in one. Widths 3 and 7 make the columns run leftwards, and 3 also runs past
  // column 0.
  for (const Case c : {Case{300, kW}, Case{5000, kW}, Case{200000, kW}, Case{5000, 3},
                       Case{200000, 3}, Case{200000, 7}}) {
    SCOPED_TRACE(::testing::Message() << c.claimed << " bytes, width " << c.width);
    const size_t claimed = c.claimed;
    std::vector<uint8_t> present = NoiseBytes(150, 11);
    std::vector<uint8_t> padded = present;
    padded.resize(claimed, 0);
    // New views for each case, so columns that receive no sample cannot hold values from an
    // earlier one.
    WaveView a, b;
    a.SetViewMode(ViewMode::kOscillogram);
    b.SetViewMode(ViewMode::kOscillogram);
    ASSERT_EQ(a.FileView(Wav("a.wav", WavBytes(present, {}, claimed)), c.width, kH),
              WaveReadResult::kAccepted);
    ASSERT_EQ(b.FileView(Wav("b.wav", WavBytes(padded)), c.width, kH), WaveReadResult::kAccepted);
    EXPECT_EQ(a.UpperEnvelope(), b.UpperEnvelope());
    EXPECT_EQ(a.LowerEnvelope(), b.LowerEnvelope());
  }
}

TEST_F(WaveViewTest, EmptyDataIsAcceptedWithZeroDuration) {
  view_.SetViewMode(ViewMode::kSpectrogram);
  ASSERT_EQ(view_.FileView(Wav("e.wav", WavBytes({})), kW, kH), WaveReadResult::kAccepted);
  EXPECT_EQ(view_.LabelTime(), "Время: 0.00 c.");
  const PixelSurface s = Paint();
  for (int y = 13; y <= 139; ++y) ASSERT_EQ(s.Pixel(7, y), Rgb(0, 0, 0)) << y;  // black picture
}

TEST_F(WaveViewTest, SpectrogramRowsAndContrastRecolourWithoutTheFile) {
  view_.SetViewMode(ViewMode::kSpectrogram);
  // One second of silence at the middle value 128, with the tone in samples 3000 to 7999: the
  // outer columns show silence and column 200 the tone.
  std::vector<uint8_t> samples(11025, 128);
  const auto tone = test::Tone(5000, 2000, 11025, 100);
  std::copy(tone.begin(), tone.end(), samples.begin() + 3000);
  const auto p = Wav("t.wav", WavBytes(samples));
  ASSERT_EQ(view_.FileView(p, kW, kH), WaveReadResult::kAccepted);
  // With the file gone, the painting and the new contrast below can use only what the view has
  // stored.
  std::filesystem::remove(p);

  const PixelSurface s = Paint();
  // The first and last columns belong to the picture here, unlike the oscillogram with its side
  // margins.
  for (int col : {0, 200, kW - 1}) {
    for (int y : {0, 12, 140, kH - 1}) ASSERT_EQ(s.Pixel(col, y), kViewBackground);
    // Higher bins are drawn higher up: row 13 shows bin 127 and row 139 bin 1. Bin 0 is not drawn.
    for (int r = 1; r <= 127; ++r) ASSERT_EQ(s.Pixel(col, 12 + r), view_.Image()[col][128 - r]);
  }
  EXPECT_EQ(s.Pixel(0, 100), Rgb(0, 0, 0));              // silence is black
  EXPECT_NE(s.Pixel(200, 12 + 128 - 46), Rgb(0, 0, 0));  // 2000 Hz: bin 46

  view_.SetContrast(31);
  EXPECT_EQ(view_.Contrast(), 31);
  // Compares all bins, including the undrawn bin 0: each colour comes from the stored value times
  // the contrast, not from the previous colour.
  for (int col = 0; col < kW; ++col) {
    for (int k = 0; k < kSpectrumBins; ++k) {
      ASSERT_EQ(view_.Image()[col][k],
                SpectrumColor(static_cast<int32_t>(view_.Columns()[col][k]) * 31));
    }
  }
}

TEST(DurationTextTest, TwoDecimalsUnderTenSecondsThenOne) {
  struct Case {
    uint32_t bytes, rate;
    const char* text;
  };
  // Digits are cut, not rounded: 110249 / 11025 = 9.9999 stays "9.99", still with two decimals,
  // and 544194 / 44100 = 12.34 becomes "12.3". The last case takes the largest 32-bit size.
  const Case cases[] = {
      {0, 11025, "0.00 c."},        {5766, 11025, "0.52 c."},          {57660, 11025, "5.22 c."},
      {110249, 11025, "9.99 c."},   {441000, 44100, "10.0 c."},        {544194, 44100, "12.3 c."},
      {4419702, 44100, "100.2 c."}, {0xFFFFFFFF, 8000, "536870.9 c."},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationText(c.bytes, c.rate), c.text) << c.bytes;
}

}  // namespace
}  // namespace sky
