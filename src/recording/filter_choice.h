// The input-filter choice of the sound menu ("Без фильтра", "ПФ 0,3 .. 3,4 кГц", "РФ 50 Гц"),
// numbered as the settings file stores it.
#pragma once

#include <cstdint>

namespace sky {

enum class FilterChoice : uint8_t { kNone = 0, kBandPass = 1, kReject50Hz = 2 };

}  // namespace sky
