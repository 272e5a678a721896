#include "recording/input_filter.h"

#include <cmath>

namespace sky {
namespace {

struct Coefficients {
  long double b[5];
  long double a[5];  // a[0] = 1 is not used
};

// [kind][rate row: 11025, 22050, 44100]. Fifteen significant digits give the extended values
// exactly, so the literals are long double.
constexpr Coefficients kTable[2][3] = {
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
         {1.0L, -1.37751120805294L, 0.346081623264925L, -0.102711865686823L,
          0.180929463688879L}},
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
  constexpr long double kExactRange = 9.0e18L;
  long long whole = 0;
  if (std::fabs(y) < kExactRange) {
    whole = static_cast<long long>(y);
  } else if (std::isfinite(y)) {
    whole = static_cast<long long>(std::fmod(std::trunc(y), 256.0L));
  }
  return static_cast<int8_t>(static_cast<uint8_t>(static_cast<unsigned long long>(whole) & 0xFF));
}

}  // namespace

bool FilterHasRate(int32_t sampleRate) { return RateRow(sampleRate) >= 0; }

bool FilterBuffer(uint8_t* buffer, size_t count, FilterKind kind, int32_t sampleRate,
                  FilterHistory& history) {
  const int row = RateRow(sampleRate);
  if (row < 0 || kind > kBandPass) return false;
  const Coefficients& c = kTable[kind][row];
  long double x1 = history.x[0], x2 = history.x[1], x3 = history.x[2], x4 = history.x[3];
  long double y1 = history.y[0], y2 = history.y[1], y3 = history.y[2], y4 = history.y[3];
  for (size_t i = 0; i < count; ++i) {
    const long double x0 = static_cast<int8_t>(buffer[i] - 128);
    const long double y0 = c.b[0] * x0 + c.b[1] * x1 + c.b[2] * x2 + c.b[3] * x3 + c.b[4] * x4 -
                           c.a[1] * y1 - c.a[2] * y2 - c.a[3] * y3 - c.a[4] * y4;
    buffer[i] = static_cast<uint8_t>(WrapToInt8(y0) + 128);
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = x0;
    y4 = y3;
    y3 = y2;
    y2 = y1;
    y1 = y0;
  }
  history = FilterHistory{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
  return true;
}

}  // namespace sky
