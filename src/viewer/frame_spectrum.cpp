// The frame is real and only its first 256 of N points are non-zero, and only the lowest 128
// bins are kept. So the 256 real samples are packed into 128 complex points
// z[m] = x[2m] + i x[2m+1]; the N/2-point transform Z of z is split by k = M a + b
// (M = N / 256) into M transforms of 128 points of the twiddled z[m] W^(bm); and the real
// spectrum is unpacked from Z[k] and Z[N/2 - k]. That is M transforms of 128 points where the
// plain route takes one of N points.
#include "viewer/frame_spectrum.h"

#include <cmath>
#include <numbers>

namespace sky::viewer {

namespace {

constexpr int kPoints = 128;  // size of the inner complex transforms
constexpr int kLog2Points = 7;
constexpr int kMaxParts = 4;  // N / 256 for the largest transform, 1024 points

struct Cx {
  long double re;
  long double im;
};

constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;

Cx Unit(long double turns) {  // e^(-2 pi i turns)
  return {std::cos(-kTwoPi * turns), std::sin(-kTwoPi * turns)};
}

struct Tables {
  std::array<Cx, kPoints / 2> inner;      // W_128^j
  std::array<uint8_t, kPoints> reversed;  // 7-bit bit reversal
  // Per parts count M (1, 2, 4): pre-twiddles W_{128M}^(b m) for b < M, m < 128, and the
  // unpacking factors W_{256M}^k for k < 128.
  std::array<std::array<std::array<Cx, kPoints>, kMaxParts>, 3> pre;
  std::array<std::array<Cx, kSpectrumBins>, 3> unpack;
  std::array<long double, 3> scale;  // 1 / sqrt(256 M)

  Tables() {
    for (int j = 0; j < kPoints / 2; ++j) inner[j] = Unit(static_cast<long double>(j) / kPoints);
    for (int i = 0; i < kPoints; ++i) {
      int r = 0;
      for (int bit = 0; bit < kLog2Points; ++bit) r |= ((i >> bit) & 1) << (kLog2Points - 1 - bit);
      reversed[i] = static_cast<uint8_t>(r);
    }
    for (int p = 0; p < 3; ++p) {
      const int parts = 1 << p;
      const long double half = static_cast<long double>(kPoints * parts);
      for (int b = 0; b < parts; ++b) {
        for (int m = 0; m < kPoints; ++m) pre[p][b][m] = Unit(static_cast<long double>(b * m) / half);
      }
      for (int k = 0; k < kSpectrumBins; ++k) unpack[p][k] = Unit(static_cast<long double>(k) / (2 * half));
      scale[p] = 1.0L / std::sqrt(2 * half);
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

// In-place radix-2 transform of 128 points given in bit-reversed order.
void Transform128(Cx* a, const Tables& t) {
  for (int i = 0; i < kPoints; i += 2) {
    const Cx u = a[i];
    const Cx v = a[i + 1];
    a[i] = {u.re + v.re, u.im + v.im};
    a[i + 1] = {u.re - v.re, u.im - v.im};
  }
  for (int i = 0; i < kPoints; i += 4) {  // twiddles 1 and -i
    const Cx u0 = a[i], u1 = a[i + 1], v0 = a[i + 2], v1 = a[i + 3];
    a[i] = {u0.re + v0.re, u0.im + v0.im};
    a[i + 2] = {u0.re - v0.re, u0.im - v0.im};
    a[i + 1] = {u1.re + v1.im, u1.im - v1.re};
    a[i + 3] = {u1.re - v1.im, u1.im + v1.re};
  }
  for (int half = 4, step = kPoints / 8; half < kPoints; half *= 2, step /= 2) {
    for (int start = 0; start < kPoints; start += 2 * half) {
      Cx* lo = a + start;
      Cx* hi = lo + half;
      for (int j = 0; j < half; ++j) {
        const Cx w = t.inner[j * step];
        const long double tr = w.re * hi[j].re - w.im * hi[j].im;
        const long double ti = w.re * hi[j].im + w.im * hi[j].re;
        hi[j] = {lo[j].re - tr, lo[j].im - ti};
        lo[j] = {lo[j].re + tr, lo[j].im + ti};
      }
    }
  }
}

}  // namespace

const std::array<long double, kFrameSamples>& SpectrumWindow() {
  static const std::array<long double, kFrameSamples> window = [] {
    std::array<long double, kFrameSamples> w{};
    for (int i = 0; i < kFrameSamples; ++i) {
      const int j = i <= 252 ? i : i - 1;
      w[i] = 1.0L - std::cos(kTwoPi * j / 255.0L);
    }
    return w;
  }();
  return window;
}

uint16_t FftOrderForRate(uint32_t rate) {
  switch (rate) {
    case 22050:
      return 9;
    case 44100:
      return 10;
    default:
      return 8;
  }
}

FrameMagnitudes FrameSpectrum(const uint8_t* frame, uint32_t rate) {
  const Tables& t = GetTables();
  const auto& window = SpectrumWindow();
  const int p = FftOrderForRate(rate) - 8;
  const int parts = 1 << p;

  Cx z[kPoints];
  for (int m = 0; m < kPoints; ++m) {
    z[m].re = ((static_cast<int>(frame[2 * m]) - 128) * window[2 * m]) / 3;
    z[m].im = ((static_cast<int>(frame[2 * m + 1]) - 128) * window[2 * m + 1]) / 3;
  }
  // big[b][a] = Z[parts * a + b]
  Cx big[kMaxParts][kPoints];
  for (int b = 0; b < parts; ++b) {
    const auto& w = t.pre[p][b];
    Cx* y = big[b];
    for (int m = 0; m < kPoints; ++m) {
      const Cx v = z[m];
      y[t.reversed[m]] = {v.re * w[m].re - v.im * w[m].im, v.re * w[m].im + v.im * w[m].re};
    }
    Transform128(y, t);
  }
  const int half = kPoints * parts;  // N / 2
  auto bin = [&](int k) -> const Cx& { return big[k % parts][k / parts]; };

  FrameMagnitudes out;
  const long double scale = t.scale[p];
  for (int k = 0; k < kSpectrumBins; ++k) {
    const Cx& zk = bin(k);
    const Cx& zm = bin(k == 0 ? 0 : half - k);
    // even = (Z[k] + conj Z[N/2-k]) / 2, odd = (Z[k] - conj Z[N/2-k]) / 2i
    const long double er = (zk.re + zm.re) / 2, ei = (zk.im - zm.im) / 2;
    const long double orr = (zk.im + zm.im) / 2, oi = -(zk.re - zm.re) / 2;
    const Cx& w = t.unpack[p][k];
    const long double xr = er + w.re * orr - w.im * oi;
    const long double xi = ei + w.re * oi + w.im * orr;
    out[k] = std::sqrt(xr * xr + xi * xi) * scale;
  }
  return out;
}

}  // namespace sky::viewer
