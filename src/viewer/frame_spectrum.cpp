// The frame is real and only its first 256 of N points are non-zero, and only the lowest 128
// bins are kept. So the 256 real samples are packed into 128 complex points
// z[m] = x[2m] + i x[2m+1]; the N/2-point transform Z of z is split by k = M a + b
// (M = N / 256) into M transforms of 128 points of the twiddled z[m] W^(bm); and the real
// spectrum is unpacked from Z[k] and Z[N/2 - k]. That is M transforms of 128 points where the
// plain route takes one of N points.
#include "viewer/frame_spectrum.h"

#include <cmath>
#include <numbers>

namespace sky {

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
  std::array<Cx, kPoints> inner;          // W_128^j
  std::array<uint8_t, kPoints> reversed;  // 7-bit bit reversal
  // Per parts count M (1, 2, 4): pre-twiddles W_{128M}^(b m) for b < M, stored at the
  // bit-reversed position of m, and the unpacking factors W_{256M}^k for k < 128.
  std::array<std::array<std::array<Cx, kPoints>, kMaxParts>, 3> pre;
  std::array<std::array<Cx, kSpectrumBins>, 3> unpack;
  std::array<long double, 3> scale;  // 1 / sqrt(256 M)

  Tables() {
    for (int j = 0; j < kPoints; ++j) inner[j] = Unit(static_cast<long double>(j) / kPoints);
    for (int i = 0; i < kPoints; ++i) {
      int r = 0;
      for (int bit = 0; bit < kLog2Points; ++bit) r |= ((i >> bit) & 1) << (kLog2Points - 1 - bit);
      reversed[i] = static_cast<uint8_t>(r);
    }
    for (int p = 0; p < 3; ++p) {
      const int parts = 1 << p;
      const long double half = static_cast<long double>(kPoints * parts);
      for (int b = 0; b < parts; ++b) {
        for (int i = 0; i < kPoints; ++i) {
          pre[p][b][i] = Unit(static_cast<long double>(b * reversed[i]) / half);
        }
      }
      for (int k = 0; k < kSpectrumBins; ++k) {
        unpack[p][k] = Unit(static_cast<long double>(k) / (2 * half));
      }
      scale[p] = 1.0L / std::sqrt(2 * half);
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

Cx Mul(const Cx& a, const Cx& w) { return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re}; }

// 128-point transform of the points z[i] * w[i], both given in bit-reversed order: one
// radix-2 pass (with the pre-twiddle fused in) and three radix-4 passes. Fewer passes matter
// here because every extended-precision store is slow. With ends_only the last pass leaves
// out outputs 32 .. 95, which the unpacking of the 1024-point spectrum never reads.
void Transform128(const Cx* z, const Cx* w, bool twiddled, bool ends_only, Cx* a, const Tables& t) {
  for (int i = 0; i < kPoints; i += 2) {
    const Cx u = twiddled ? Mul(z[i], w[i]) : z[i];
    const Cx v = twiddled ? Mul(z[i + 1], w[i + 1]) : z[i + 1];
    a[i] = {u.re + v.re, u.im + v.im};
    a[i + 1] = {u.re - v.re, u.im - v.im};
  }
  // Blocks of size len at start, start + len, ... hold the transforms of the residues
  // 0, 2, 1, 3 (mod 4) of the sequence they are combined into.
  for (int len = 2; len < kPoints; len *= 4) {
    const int step = kPoints / (4 * len);
    for (int start = 0; start < kPoints; start += 4 * len) {
      Cx* p0 = a + start;
      Cx* p2 = p0 + len;
      Cx* p1 = p2 + len;
      Cx* p3 = p1 + len;
      const bool last = 4 * len == kPoints;
      for (int k = 0; k < len; ++k) {
        const Cx f0 = p0[k];
        const Cx f1 = k == 0 ? p1[k] : Mul(p1[k], t.inner[k * step]);
        const Cx f2 = k == 0 ? p2[k] : Mul(p2[k], t.inner[2 * k * step]);
        const Cx f3 = k == 0 ? p3[k] : Mul(p3[k], t.inner[3 * k * step]);
        const Cx s02 = {f0.re + f2.re, f0.im + f2.im};
        const Cx d02 = {f0.re - f2.re, f0.im - f2.im};
        const Cx s13 = {f1.re + f3.re, f1.im + f3.im};
        const Cx d13 = {f1.re - f3.re, f1.im - f3.im};  // times -i below
        p0[k] = {s02.re + s13.re, s02.im + s13.im};
        p3[k] = {d02.re - d13.im, d02.im + d13.re};
        if (last && ends_only) continue;
        p2[k] = {d02.re + d13.im, d02.im - d13.re};
        p1[k] = {s02.re - s13.re, s02.im - s13.im};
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

  Cx z[kPoints];  // bit-reversed order
  for (int i = 0; i < kPoints; ++i) {
    const int m = t.reversed[i];
    z[i].re = ((static_cast<int>(frame[2 * m]) - 128) * window[2 * m]) / 3;
    z[i].im = ((static_cast<int>(frame[2 * m + 1]) - 128) * window[2 * m + 1]) / 3;
  }
  // big[b][a] = Z[parts * a + b]
  Cx big[kMaxParts][kPoints];
  for (int b = 0; b < parts; ++b) {
    Transform128(z, t.pre[p][b].data(), b > 0, parts == kMaxParts, big[b], t);
  }
  const int half = kPoints * parts;  // N / 2
  auto bin = [&](int k) -> const Cx& { return big[k & (parts - 1)][k >> p]; };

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

}  // namespace sky
