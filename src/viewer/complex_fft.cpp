/*
 * Computes the transform by splitting the input recursively into even and odd positions and
 * joining the halves with butterflies. ComplexFFT first makes sure the shared twiddle tables are
 * large enough, then runs FFTLevel and scales the result. Order 0 needs no table, as level 0 just
 * copies its one point.
 */
#include "viewer/complex_fft.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace sky {

namespace {

uint16_t TableOrder = 0;
std::vector<long double> CosTable;
std::vector<long double> SinTable;

void BuildTwiddleTables(uint16_t order) {
  const size_t n = size_t{1} << order;
  CosTable.resize(n);
  SinTable.resize(n);
  const long double minus_two_pi = -2.0L * std::numbers::pi_v<long double>;
  for (size_t k = 0; k < n; ++k) {
    const long double a =
        (static_cast<long double>(k) * minus_two_pi) / static_cast<long double>(n);
    CosTable[k] = std::cos(a);
    SinTable[k] = std::sin(a);
  }
  TableOrder = order;
}

// Transforms the 2^level values at in, in + stride, ... into out[0 .. 2^level - 1].
void FFTLevel(uint16_t level, const long double* inRe, const long double* inIm, size_t stride,
              long double* outRe, long double* outIm) {
  if (level == 0) {
    outRe[0] = inRe[0];
    outIm[0] = inIm[0];
    return;
  }
  const size_t h = size_t{1} << (level - 1);
  FFTLevel(level - 1, inRe, inIm, 2 * stride, outRe, outIm);
  FFTLevel(level - 1, inRe + stride, inIm + stride, 2 * stride, outRe + h, outIm + h);
  // Steps through a table built for a larger order: with TableOrder 10 and level 3 the shift is 7,
  // so i = 1 reads entry 128 of 1024, an eighth of a turn.
  const unsigned shift = TableOrder - level;
  for (size_t i = 0; i < h; ++i) {
    const long double c = CosTable[i << shift];
    const long double sn = SinTable[i << shift];
    const long double tRe = c * outRe[h + i] - sn * outIm[h + i];
    const long double tIm = c * outIm[h + i] + sn * outRe[h + i];
    // The upper output goes first because it still needs the old outRe[i] and outIm[i], which the
    // last two lines overwrite.
    outRe[h + i] = outRe[i] - tRe;
    outIm[h + i] = outIm[i] - tIm;
    outRe[i] = outRe[i] + tRe;
    outIm[i] = outIm[i] + tIm;
  }
}

}  // namespace

void ComplexFFT(uint16_t order, const long double* inRe, const long double* inIm,
                long double* outRe, long double* outIm) {
  const size_t n = size_t{1} << order;
  if (order > TableOrder) BuildTwiddleTables(order);
  FFTLevel(order, inRe, inIm, 1, outRe, outIm);
  const long double scale = 1.0L / std::sqrt(static_cast<long double>(n));
  for (size_t i = 0; i < n; ++i) {
    outRe[i] = outRe[i] * scale;
    outIm[i] = outIm[i] * scale;
  }
}

uint16_t TwiddleTableOrder() { return TableOrder; }

}  // namespace sky
