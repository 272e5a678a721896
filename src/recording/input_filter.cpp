#include "recording/input_filter.h"

#include <cmath>
#include <iterator>

namespace sky {
namespace {

// [kind][rate row: 11025, 22050, 44100]. Fifteen significant digits give the extended values
// exactly, so the literals are long double.
constexpr FilterCoefficients kTable[2][3] = {
    {
        {{0.991972739753443L, -3.96634456546146L, 5.94874425408708L, -3.96634456546146L,
          0.991972739753443L},
         {1.0L, -3.98232841624252L, 5.94867981613916L, -3.9503607146804L, 0.984009917454809L}},
        {{0.995978283000593L, -3.98352495678735L, 5.97509338539563L, -3.98352495678735L,
          0.995978283000593L},
         {1.0L, -3.99155143437107L, 5.9750772111219L, -3.97549847920364L, 0.991972740274915L}},
        {{0.997987115663022L, -3.99185122212943L, 5.98772821530152L, -3.99185122212943L,
          0.997987115663022L},
         {1.0L, -3.9958728411301L, 5.98772416359389L, -3.98782960312877L, 0.995978283033679L}},
    },
    {
        {{0.352700429146846L, 0.0L, -0.705400858293691L, 0.0L, 0.352700429146846L},
         {1.0L, -1.37751120805294L, 0.346081623264925L, -0.102711865686823L, 0.180929463688879L}},
        {{0.118148856961495L, 0.0L, -0.236297713922991L, 0.0L, 0.118148856961495L},
         {1.0L, -2.69647473615631L, 2.75251449934231L, -1.34518502189244L, 0.293241923286728L}},
        {{0.036844956076408L, 0.0L, -0.073689912152815L, 0.0L, 0.036844956076408L},
         {1.0L, -3.35281745943375L, 4.25150804159224L, -2.43416420652408L, 0.535796394773192L}},
    },
};

int RateRow(int32_t sampleRate) {
  switch (sampleRate) {
    case 11025:
      return 0;
    case 22050:
      return 1;
    case 44100:
      return 2;
    default:
      return -1;
  }
}

// y truncated toward zero, its low eight bits taken as a signed value: no saturation.
int8_t WrapToInt8(long double y) {
  long long whole = 0;
  const double near = static_cast<double>(y);
  if (std::fabs(near) < 0x1p53) {
    // Converting through double avoids switching the extended unit's rounding mode for every
    // sample. Below 2^53 every integer is a double, so rounding to double can only carry y across
    // the integer next to it, away from zero; the comparison in extended precision takes that
    // step back. Beyond, doubles lie further apart and the exact path below is taken.
    whole = static_cast<long long>(near);
    if (y >= 0 ? static_cast<long double>(whole) > y : static_cast<long double>(whole) < y) {
      whole += y >= 0 ? -1 : 1;
    }
  } else if (std::isfinite(y)) {
    whole = static_cast<long long>(std::fmod(std::trunc(y), 256.0L));
  }
  return static_cast<int8_t>(static_cast<uint8_t>(static_cast<unsigned long long>(whole) & 0xFF));
}

// Sums b0 x0 + .. + b4 x4 for n inputs into out, left to right, continuing x (x1..x4, whole
// numbers). With b1 = b3 = 0 (the band-pass) the two zero products are left out: adding a zero
// changes no sum except for the sign of a zero result, which no output can show.
template <bool kOddZero>
void SumFeedForward(const uint8_t* in, size_t n, const FilterCoefficients& c, int (&x)[4],
                    long double* out) {
  int x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3];
  for (size_t i = 0; i < n; ++i) {
    const int x0 = static_cast<int8_t>(in[i] - 128);
    if constexpr (kOddZero) {
      out[i] = c.b[0] * x0 + c.b[2] * x2 + c.b[4] * x4;
    } else {
      out[i] = c.b[0] * x0 + c.b[1] * x1 + c.b[2] * x2 + c.b[3] * x3 + c.b[4] * x4;
    }
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = x0;
  }
  x[0] = x1;
  x[1] = x2;
  x[2] = x3;
  x[3] = x4;
}

// The kind's number is its row of the table.
static_assert(static_cast<size_t>(FilterKind::kReject50Hz) == 0 &&
              static_cast<size_t>(FilterKind::kBandPass) == 1 && std::size(kTable) == 2);

}  // namespace

bool FilterHasRate(int32_t sampleRate) { return RateRow(sampleRate) >= 0; }

const FilterCoefficients* FilterCoefficientsFor(FilterKind kind, int32_t sampleRate) {
  const int row = RateRow(sampleRate);
  if (row < 0 || kind > FilterKind::kBandPass) return nullptr;
  return &kTable[static_cast<size_t>(kind)][row];
}

bool FilterBuffer(uint8_t* buffer, size_t count, FilterKind kind, int32_t sampleRate,
                  FilterHistory& history) {
  const FilterCoefficients* row = FilterCoefficientsFor(kind, sampleRate);
  if (!row) return false;
  const FilterCoefficients& c = *row;
  const bool oddZero = c.b[1] == 0 && c.b[3] == 0;
  int x[4];
  for (int k = 0; k < 4; ++k) x[k] = static_cast<int>(history.x[k]);
  long double y1 = history.y[0], y2 = history.y[1], y3 = history.y[2], y4 = history.y[3];
  // The feed-forward part depends on inputs only, so it is summed for a block first; the
  // feedback pass then needs few enough extended registers to keep the outputs out of memory.
  // Both keep the order of the whole expression, left to right.
  constexpr size_t kBlock = 256;
  long double feedForward[kBlock];
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t n = count - start < kBlock ? count - start : kBlock;
    uint8_t* block = buffer + start;
    if (oddZero) {
      SumFeedForward<true>(block, n, c, x, feedForward);
    } else {
      SumFeedForward<false>(block, n, c, x, feedForward);
    }
    for (size_t i = 0; i < n; ++i) {
      const long double y0 = feedForward[i] - c.a[1] * y1 - c.a[2] * y2 - c.a[3] * y3 - c.a[4] * y4;
      block[i] = static_cast<uint8_t>(WrapToInt8(y0) + 128);
      y4 = y3;
      y3 = y2;
      y2 = y1;
      y1 = y0;
    }
  }
  history = FilterHistory{{static_cast<long double>(x[0]), static_cast<long double>(x[1]),
                           static_cast<long double>(x[2]), static_cast<long double>(x[3])},
                          {y1, y2, y3, y4}};
  return true;
}

}  // namespace sky
