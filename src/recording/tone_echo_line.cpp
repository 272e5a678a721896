/*
 * Flattens a measurement and its finding into one echo line that holds its own copy of the name.
 */
#include "recording/tone_echo_line.h"

#include <string>

namespace sky {

EchoLine EchoLineOf(const ToneMeasurement& m, std::string_view eventName) {
  const ToneFinding& f = m.finding;
  return {std::string(eventName), m.start, m.seconds, f.peakSnrDb, f.dopplerHz,
          EchoClassName(f.kind),  f.kept};
}

}  // namespace sky
