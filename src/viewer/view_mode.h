// Which picture the signal view draws of an event's WAV file. The numbers are the codes the
// settings snapshot stores for the checked view item.
#pragma once

#include <cstdint>

namespace sky {

enum class ViewMode : int32_t { kNone = 0, kOscillogram = 1, kSpectrogram = 2, kSpectrum = 3 };

}  // namespace sky
