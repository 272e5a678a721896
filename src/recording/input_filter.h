// The two fixed recursive input filters (50 Hz rejection, 0.3 to 3.4 kHz band-pass) that work
// in place on 8-bit unsigned buffers before detection, in extended precision.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sky {

// Numbered as the coefficient table is; the menu choice (FilterChoice) numbers them differently.
enum class FilterKind : uint8_t { kReject50Hz = 0, kBandPass = 1 };

// The last four inputs and outputs of the filter. It lives as long as the program runs: a new
// buffer, a new recording, another kind or another rate all go on from what is here.
struct FilterHistory {
  long double x[4] = {0, 0, 0, 0};  // x1..x4: inputs, whole numbers -128..127
  long double y[4] = {0, 0, 0, 0};  // y1..y4: outputs before truncation
};

// One row of the coefficient table: y0 = b0 x0 + .. + b4 x4 - a1 y1 - .. - a4 y4.
struct FilterCoefficients {
  long double b[5];
  long double a[5];  // a[0] = 1 is not used
};

// The row for kind and sampleRate; null at a rate without coefficients.
const FilterCoefficients* FilterCoefficientsFor(FilterKind kind, int32_t sampleRate);

// True for the three rates that have coefficients: 11025, 22050 and 44100.
bool FilterHasRate(int32_t sampleRate);

// Filters count samples of buffer in place with the coefficient row of kind and sampleRate,
// continuing history. At a rate without coefficients nothing changes and false is returned.
bool FilterBuffer(uint8_t* buffer, size_t count, FilterKind kind, int32_t sampleRate,
                  FilterHistory& history);

}  // namespace sky
