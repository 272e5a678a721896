// The station file: any text is read or refused with a message, and what is read holds only
// known keys with printable ASCII values that the observer tables can carry.
#include <string>

#include "fuzz_input.h"
#include "statistics/station_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace sky;
  const std::string_view text = fuzz::Text(bytes, size);
  StationInfo station;
  std::string error;
  const bool read = ParseStationFile(text, station, &error);
  fuzz::Require(read || !error.empty(), "a refusal says why");
  if (read) {
    for (const auto& [key, value] : station.values) {
      bool known = false;
      for (const auto footer : kRmobFooterKeys) known = known || footer == key;
      fuzz::Require(known, "only footer keys are kept");
      for (const char c : value) {
        fuzz::Require(c >= 0x20 && c < 0x7F, "values are printable ASCII");
      }
    }
  }
  IsValidObserverName(text);
  return 0;
}
