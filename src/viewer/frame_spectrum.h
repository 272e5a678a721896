// The magnitude spectrum of one 256-sample frame of the spectrogram: windowed, zero-padded to
// 256, 512 or 1024 points by the rate so that every bin lies at k * 11025 / 256 Hz, unitary FFT.
#pragma once

#include <array>
#include <cstdint>

namespace sky {

constexpr int kFrameSamples = 256;
constexpr int kSpectrumBins = 128;

using FrameMagnitudes = std::array<long double, kSpectrumBins>;

// Weights 1 - cos(2*pi*j/255) with j = i for i < 253 and j = i - 1 above.
const std::array<long double, kFrameSamples>& SpectrumWindow();

// 8, 9 or 10 for 11025, 22050 and 44100 samples per second; 8 for any other rate.
uint16_t FftOrderForRate(uint32_t rate);

// Magnitudes of bins 0..127 of the frame's transform, the same values (to rounding) as
// ComplexFFT of order FftOrderForRate(rate) on the windowed samples divided by 3.
// It uses only constant tables, so frames may be transformed on several threads at once.
FrameMagnitudes FrameSpectrum(const uint8_t* frame, uint32_t rate);

}  // namespace sky
