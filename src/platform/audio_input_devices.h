// The sound inputs the system offers, and finding one by the name the user gave.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sky {

struct AudioInputInfo {
  std::string id;           // the system's identifier, stable across runs
  std::string description;  // the human-readable name
  bool isDefault = false;
};

// Needs a QCoreApplication when called from a thread other than the one that made it.
std::vector<AudioInputInfo> ListAudioInputs();

// An empty name or "default" is the default input; otherwise an exact id, else an exact
// description. Nothing when no input matches (or there is no input at all).
std::optional<AudioInputInfo> FindAudioInput(const std::string& name);

}  // namespace sky
