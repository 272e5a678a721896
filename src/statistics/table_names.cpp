/*
 * Derives the base name by searching the path text from its end, without touching the file system.
 */
#include "statistics/table_names.h"

namespace sky {

std::string TableBaseName(std::string_view tablePath) {
  const size_t cut = tablePath.find_last_of("/\\:");
  const std::string_view name = cut == std::string_view::npos ? tablePath : tablePath.substr(cut + 1);
  const size_t point = name.rfind('.');
  if (point == std::string_view::npos || point == 0) return std::string(name);
  return std::string(name.substr(0, point));
}

}  // namespace sky
