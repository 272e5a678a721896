// The error that ends a statistics command when an event name cannot be read back into a time.
#pragma once

#include <stdexcept>
#include <string>

namespace sky {

// what() is the message shown to the user, UTF-8.
class EventTimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sky
