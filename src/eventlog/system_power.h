// Asking the operating system to switch the computer off. Plain C++ so that the scheduled
// shutdown in the core can take it and tests can hand it a fake.
#pragma once

#include <string>

namespace sky {

class SystemPower {
 public:
  virtual ~SystemPower() = default;
  // A normal shutdown up to the point where the power may go off: other programs are not forced
  // to end and the computer does not restart. True when the system took the request; otherwise
  // false and the system's reason in *error. Main thread.
  virtual bool PowerOff(std::string* error) = 0;
};

}  // namespace sky
