// The oscillogram's per-column upper and lower envelopes of the samples.
#pragma once

#include <array>
#include <cstdint>

#include "viewer/wave_data.h"

namespace sky {

constexpr int kEnvelopeColumns = 2048;
using Envelope = std::array<uint8_t, kEnvelopeColumns>;

// Sample i goes to column trunc(i / D * (W - 10) + 5) at height trunc((H - 30) * s / 255) + 15;
// each column that gets a sample holds its largest and smallest height, the others keep what
// they held. Samples whose column lies outside 0 .. 2047 are left out; height <= 270 keeps
// every height within its 8-bit entry.
void ComputeEnvelopes(const WaveData& data, int width, int height, Envelope& upper,
                      Envelope& lower);

}  // namespace sky
