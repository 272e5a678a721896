// The station description that the monthly observer tables end with, read from a small text file
// of "Key = Value" lines. Keys are the footer keys (kRmobFooterKeys, any letter case); blank lines
// and lines starting with "#" or ";" are skipped. Values are printed ASCII, as the tables are.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sky {

inline constexpr std::array<std::string_view, 16> kRmobFooterKeys = {
    "Observer",       "Country",           "City",          "Longitude",
    "Latitude",       "Altitude",          "Frequency",     "Antenna",
    "Azimut Antenna", "Elevation Antenna", "Pre-Amplifier", "Lna",
    "RF Receiver",    "Observing Method",  "Computer Type", "Remarks",
};

// The largest station file read: a few hundred bytes in practice.
inline constexpr uint64_t kMaxStationFileBytes = uint64_t{1} << 20;

struct StationInfo {
  std::map<std::string, std::string, std::less<>> values;  // footer key as spelt above -> value
  std::string Value(std::string_view key) const;
};

// False with a message naming the line when a line is no "Key = Value" of a known key or its
// value is not printable ASCII.
bool ParseStationFile(std::string_view text, StationInfo& station, std::string* error = nullptr);

// An observer name fit for the table's file name and footer: ASCII letters, digits, "_", "-"
// and ".", not starting with "." and at most 64 characters.
bool IsValidObserverName(std::string_view name);

}  // namespace sky
