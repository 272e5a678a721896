// The duration shown in the time label: seconds with two decimals under 10 s, one above, " c.".
#pragma once

#include <cstdint>
#include <string>

namespace sky {

// rate must not be 0 (the header check rejects such files).
std::string DurationText(uint32_t dataBytes, uint32_t rate);

}  // namespace sky
