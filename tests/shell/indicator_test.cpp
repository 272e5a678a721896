#include "shell/indicator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <tuple>

#include "shell/dial_bitmap.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

constexpr Color kFace = 0x00D6EAEE;

// A picture with some structure, so that a wrong restore shows.
PixelSurface Patterned(int w, int h) {
  PixelSurface p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      p.SetPixel(x, y, static_cast<Color>((x * 7 + y * 131) * 2654435761u) & 0xFFFFFF);
  }
  return p;
}

std::vector<std::pair<int, int>> Coordinates(const HandPoints& points) {
  std::vector<std::pair<int, int>> xy;
  for (int i = 0; i < points.count; ++i) xy.emplace_back(points.entries[i].X, points.entries[i].Y);
  return xy;
}

// Its initial geometry and values show in the other tests' hands; here its initial colours.
TEST(IndicatorTest, ANewDialPaintsNoHandThenTheHandsInTheirInitialColors) {
  const PixelSurface picture = Patterned(120, 70);
  TIndicator dial(picture);
  EXPECT_EQ(dial.Picture(), picture);
  EXPECT_EQ(Coordinates(dial.LevelPoints()), (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(Coordinates(dial.ComparePoints()), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(Coordinates(dial.ShadowPoints()), (std::vector<std::pair<int, int>>{{2, 2}}));
  dial.EraseHands();  // the seeds rewrite their own colours
  EXPECT_EQ(dial.Picture(), picture);

  // Far apart, so that neither hand nor shadow covers the other hand.
  dial.SetLevel(127);
  dial.SetCompareLevel(0);
  struct Hand {
    const HandPoints* points;
    Color first, middle, last;  // points 1..30, the middle ones, the last 7
  };
  for (const Hand& hand : {Hand{&dial.LevelPoints(), 0x00FFFF, 0x000000, 0x00FFFF},
                           Hand{&dial.ComparePoints(), 0x00FFFF, 0xFF00FF, 0x00FFFF}}) {
    const int count = hand.points->count;
    ASSERT_GT(count, 37);
    int shown[3] = {0, 0, 0};  // points inside the picture, per part of the hand
    for (int i = 1; i <= count; ++i) {
      const HandPoint& p = hand.points->entries[i - 1];
      if (p.X >= 120 || p.Y >= 70) continue;
      const int part = i <= 30 ? 0 : (i > count - 7 ? 2 : 1);
      ++shown[part];
      const Color expected[3] = {hand.first, hand.middle, hand.last};
      EXPECT_EQ(dial.Picture().Pixel(p.X, p.Y), expected[part]) << i << " of " << count;
    }
    for (int part = 0; part < 3; ++part) EXPECT_GT(shown[part], 0) << part;
  }
}

TEST(IndicatorTest, OnlyAChangedLevelOrCompareLevelRepaints) {
  int repaints = 0;
  TIndicator dial(Patterned(120, 70), [&] { ++repaints; });
  dial.SetLevel(0);
  dial.SetCompareLevel(62);
  dial.SetLengthHands(50);
  dial.SetXcenter(70);
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(dial.Picture(), Patterned(120, 70));
  dial.SetCompareLevel(80);
  EXPECT_EQ(repaints, 1);
  const auto level_hand = Coordinates(dial.LevelPoints());
  // Redrawn at its own value with the new geometry: tip (70 - 33, 90 - 38), 38 steps along y.
  EXPECT_EQ(level_hand.front(), (std::pair<int, int>{70, 90}));
  EXPECT_EQ(level_hand.back(), (std::pair<int, int>{37, 52}));
  EXPECT_EQ(level_hand.size(), 39u);
  const PixelSurface painted = dial.Picture();
  dial.SetLevel(0);
  dial.SetCompareLevel(80);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(dial.Picture(), painted);
  dial.SetLevel(128);  // one step beyond Max
  EXPECT_EQ(repaints, 2);
  EXPECT_NEAR(dial.LevelAngle(), 2.25 + 1.4 / 127, 1e-12);
}

TEST(IndicatorTest, ErasingAfterAnySequenceGivesBackThePicture) {
  const PixelSurface picture = Patterned(120, 70);
  TIndicator dial(picture);
  std::mt19937 gen(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  for (int step = 0; step < 3000; ++step) {
    switch (pick(0, 7)) {
      case 0:
      case 1:
        dial.SetLevel(static_cast<uint16_t>(pick(0, 140)));
        break;
      case 2:
        dial.SetCompareLevel(static_cast<uint16_t>(pick(0, 300)));
        break;
      case 3:
        dial.SetLengthHands(static_cast<uint8_t>(pick(0, 255)));
        break;
      case 4:
        dial.SetXcenter(static_cast<uint16_t>(pick(0, 5) == 0 ? 65534 : pick(0, 130)));
        break;
      case 5:
        dial.SetYCenter(static_cast<uint16_t>(pick(0, 100)));
        break;
      case 6:
        dial.SetAngleMin(pick(-400, 800) / 100.0);
        break;
      default:
        dial.SetAngleMax(pick(-400, 800) / 100.0);
        break;
    }
    for (const HandPoints* list :
         {&dial.LevelPoints(), &dial.ComparePoints(), &dial.ShadowPoints()}) {
      ASSERT_LE(list->count, HandPoints::kCapacity);
    }
    if (step % 100 == 99) {
      TIndicator copy = dial;
      copy.EraseHands();
      ASSERT_EQ(copy.Picture(), picture) << "after step " << step;
    }
  }
}

TEST(IndicatorTest, HandStraightUpIsAVerticalRunWithItsColorsAndShadow) {
  struct Case {
    Color face;
    Color shadow_of_face;
  };
  // Each channel times the double 0.7, the product in extended precision, truncated: 0.7 is
  // held a little low, so a channel of 10, 50, 100 or 200 loses one more than 0.7 exactly.
  for (const Case c : {Case{0xFFFFFF, 0xB2B2B2}, Case{0x000000, 0x000000}, Case{0x3264C8, 0x22458B},
                       Case{0x0A0103, 0x060002}}) {
    SCOPED_TRACE(c.face);
    TIndicator dial(PixelSurface(120, 70, c.face));
    dial.SetMin(0);
    dial.SetMax(2);
    dial.SetAngleMin(0);
    dial.SetAngleMax(std::numbers::pi);
    dial.SetLevelColor1(0x0000FF);
    dial.SetLevelColor2(0x00FF00);
    dial.SetLevelColor3(0xFF0000);
    dial.SetCompareLevel(2);  // pointing right along the pivot row, below the picture
    dial.SetLevel(1);
    const auto& hand = dial.LevelPoints();
    ASSERT_EQ(hand.count, 76);
    for (int i = 1; i <= 76; ++i) {
      const HandPoint& p = hand.entries[i - 1];
      ASSERT_EQ(p.X, 60);
      ASSERT_EQ(p.Y, 90 - (i - 1));
      const Color expected = i <= 30 ? 0x0000FF : (i > 69 ? 0xFF0000 : 0x00FF00);
      if (p.Y < 70) {
        ASSERT_EQ(dial.Picture().Pixel(60, p.Y), expected) << i;
        ASSERT_EQ(dial.Picture().Pixel(63, p.Y), c.shadow_of_face) << i;
      }
    }
    EXPECT_EQ(dial.Picture().Pixel(60, 14), c.face);
    EXPECT_EQ(dial.Picture().Pixel(61, 40), c.face);
  }
}

TEST(IndicatorTest, FlatCompareHandIsTracedAlongX) {
  TIndicator dial(PixelSurface(120, 70, kFace));
  dial.SetCompareLevel(200);
  EXPECT_GT(dial.CompareAngle(), 3 * std::numbers::pi / 4);
  const auto xy = Coordinates(dial.ComparePoints());
  ASSERT_GT(xy.size(), 2u);
  for (size_t i = 1; i < xy.size(); ++i) ASSERT_EQ(xy[i].first, xy[i - 1].first + 1) << i;
  EXPECT_EQ(std::abs(xy.back().first - xy.front().first) + 1, static_cast<int>(xy.size()));
}

TEST(IndicatorTest, HandsAreCutAtTheListAndAtTheCoordinateRange) {
  TIndicator dial(PixelSurface(120, 70, kFace));
  dial.SetLengthHands(250);
  dial.SetYCenter(300);
  dial.SetLevel(64);
  EXPECT_EQ(dial.LevelPoints().count, HandPoints::kCapacity);
  EXPECT_EQ(dial.ShadowPoints().count, HandPoints::kCapacity);
  EXPECT_EQ(dial.ComparePoints().count, HandPoints::kCapacity);

  // Pointing left from x = 5: only x = 5 .. 0 can be held.
  dial.SetLengthHands(75);
  dial.SetXcenter(5);
  dial.SetYCenter(40);
  dial.SetAngleMin(0);
  dial.SetLevel(0);
  EXPECT_EQ(
      Coordinates(dial.LevelPoints()),
      (std::vector<std::pair<int, int>>{{5, 40}, {4, 40}, {3, 40}, {2, 40}, {1, 40}, {0, 40}}));
  EXPECT_EQ(dial.ShadowPoints().count, 9);  // from x = 8
}

TEST(TraceLineTest, OnePointPerStepAlongTheLongerAxisRoundingHalfToEven) {
  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> points;
  };
  const Case cases[] = {
      {7, 7, 7, 7, {{7, 7}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}}},
      {10, 10, 15, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}}},
      {4, 4, 0, 2, {{4, 4}, {3, 4}, {2, 3}, {1, 2}, {0, 2}}},
      {5, 9, 7, 5, {{5, 9}, {5, 8}, {6, 7}, {7, 6}, {7, 5}}},
      {3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
      {2, 2, -3, 2, {{2, 2}, {1, 2}, {0, 2}}},
      {-1, 0, 5, 0, {}},
  };
  for (const Case& c : cases) {
    HandPoints points;
    TraceLine(c.x0, c.y0, c.x1, c.y1, points);
    EXPECT_EQ(Coordinates(points), c.points)
        << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(DialBitmapTest, EncodedPictureDecodesToItself) {
  for (int width : {1, 2, 3, 4, 5, 121}) {
    const PixelSurface p = Patterned(width, 7);
    PixelSurface back;
    ASSERT_TRUE(DecodeDialBitmap(EncodeDialBitmap(p), back)) << width;
    EXPECT_EQ(back, p) << width;
  }
}

TEST(DialBitmapTest, ReadsTopDown32BitAndRejectsWhatItCannotRead) {
  // 2 x 2, 32 bits, top-down: rows given from the top.
  std::string bmp = EncodeDialBitmap(PixelSurface(2, 2));
  bmp.resize(54);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(22, static_cast<uint32_t>(-2));
  bmp[28] = 32;
  for (uint32_t bgra : {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu}) {
    bmp.append(4, '\0');
    put(bmp.size() - 4, bgra);
  }
  PixelSurface p;
  ASSERT_TRUE(DecodeDialBitmap(bmp, p));
  EXPECT_EQ(p.Pixel(0, 0), 0x00332211u);  // stored blue, green, red
  EXPECT_EQ(p.Pixel(1, 1), 0x00CCBBAAu);

  const std::string good = EncodeDialBitmap(Patterned(9, 4));
  auto changed = [&](size_t at, char v) {
    std::string b = good;
    b[at] = v;
    return b;
  };
  const std::string bad[] = {"",
                             "BM",
                             good.substr(0, good.size() - 1),
                             changed(0, 'X'),
                             changed(28, 16),
                             changed(30, 1),
                             changed(26, 2),
                             changed(18, 0)};
  for (const std::string& b : bad) EXPECT_FALSE(DecodeDialBitmap(b, p)) << b.size();
}

TEST(DialBitmapTest, CreateNamesTheMissingFileOrRejectsAnInvalidOne) {
  const test::TempFolder temp("sky_dial");
  const auto dir = temp.path();
  std::string error;
  EXPECT_EQ(TIndicator::Create(dir / "nope.bmp", &error), nullptr);
  EXPECT_EQ(error, "Cannot open file " + (dir / "nope.bmp").string());
  { std::ofstream(dir / "bad.bmp") << "not a bitmap"; }
  EXPECT_EQ(TIndicator::Create(dir / "bad.bmp", &error), nullptr);
  EXPECT_EQ(error, "Bitmap image is not valid");
  // A folder or a FIFO in place of the picture is no file to open (a FIFO would block the start).
  std::filesystem::create_directory(dir / "folder.bmp");
  ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  for (const char* name : {"folder.bmp", "fifo.bmp"}) {
    EXPECT_EQ(TIndicator::Create(dir / name, &error), nullptr) << name;
    EXPECT_EQ(error, "Cannot open file " + (dir / name).string());
  }
}

TEST(DialBitmapTest, ShippedDialHoldsTheDefaultHands) {
  std::string error;
  const auto dial =
      TIndicator::Create(std::filesystem::path(SKYECHOLOG_SOURCE_DIR) / "data/ind1.bmp", &error);
  ASSERT_NE(dial, nullptr) << error;
  EXPECT_EQ(dial->Picture().Width(), 120);
  EXPECT_EQ(dial->Picture().Height(), 70);
  const PixelSurface loaded = dial->Picture();
  for (uint16_t level : {0, 1, 64, 127, 128}) {
    dial->SetLevel(level);
    dial->SetCompareLevel(static_cast<uint16_t>(127 - level));
    // Each hand ends at its rounded tip, inside the picture.
    for (const auto& [points, length, angle] :
         {std::tuple{&dial->LevelPoints(), 75.0L, dial->LevelAngle()},
          std::tuple{&dial->ComparePoints(), 65.0L, dial->CompareAngle()}}) {
      const HandPoint& tip = points->entries[points->count - 1];
      EXPECT_EQ(tip.X, std::nearbyint(60 - std::cos(static_cast<long double>(angle)) * length));
      EXPECT_EQ(tip.Y, std::nearbyint(90 - std::sin(static_cast<long double>(angle)) * length));
      EXPECT_LT(tip.X, 120);
      EXPECT_LT(tip.Y, 70);
    }
  }
  dial->EraseHands();
  EXPECT_EQ(dial->Picture(), loaded);
}

// With the window's colours the trigger hand ends in a white tip; wherever it points, it and the
// level hand cross the face, the frame, the scale's arc and its ticks, never the numbers: the
// dark pixels that the hands reach are those of the arc and the ticks, 69 to 78 pixels out.
TEST(DialBitmapTest, ShippedDialsNumbersLieBeyondTheHands) {
  std::string error;
  const auto dial =
      TIndicator::Create(std::filesystem::path(SKYECHOLOG_SOURCE_DIR) / "data/ind1.bmp", &error);
  ASSERT_NE(dial, nullptr) << error;
  dial->SetCompareLevelColor1(0xFFFFFF);
  dial->SetCompareLevelColor2(0x800080);
  dial->SetCompareLevelColor3(0xFFFFFF);
  const PixelSurface loaded = dial->Picture();
  // The face (the middle low down) and the frame (a corner).
  const Color face = loaded.Pixel(60, 60);
  const Color frame = loaded.Pixel(0, 0);
  int crossed = 0;
  // Each hand in turn, the other one far away; what a hand saved is what lay under it (the
  // trigger hand is painted first, so the level hand may have saved its colours).
  for (const bool trigger : {true, false}) {
    for (uint16_t value = 0; value <= 127; ++value) {
      const auto far = static_cast<uint16_t>(value < 64 ? 127 : 0);
      dial->SetCompareLevel(trigger ? value : far);
      dial->SetLevel(trigger ? far : value);
      const HandPoints& hand = trigger ? dial->ComparePoints() : dial->LevelPoints();
      for (int i = 0; i < hand.count; ++i) {
        const HandPoint& p = hand.entries[i];
        if (p.X >= 120 || p.Y >= 70) continue;
        const Color under = p.SavedColor;
        if (under == face || under == frame || under == 0xFFFFFF || under == 0x800080) continue;
        const double r = std::hypot(60.0 - p.X, 90.0 - p.Y);
        EXPECT_GE(r, 68.5) << (trigger ? "trigger" : "level") << " hand at " << value
                           << " crosses a number at " << p.X << "," << p.Y;
        ++crossed;
      }
    }
  }
  // The level hand does cross the scale (the test sees something to check).
  EXPECT_GT(crossed, 0);
}

}  // namespace
}  // namespace sky
