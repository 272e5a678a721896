// One data row of the event table: four text cells (number, name, duration, audio mark), UTF-8.
#pragma once

#include <array>
#include <string>

namespace sky {

enum EventColumn { kNumberColumn = 0, kNameColumn = 1, kDurationColumn = 2, kMarkColumn = 3 };

using EventRow = std::array<std::string, 4>;

}  // namespace sky
