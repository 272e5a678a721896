// Powering off through systemd-logind: org.freedesktop.login1.Manager.PowerOff(false) over D-Bus.
// Not interactive, so polkit must already allow the user to power off (an active local session
// usually may); otherwise logind's refusal is the reported reason.
#pragma once

#include <QDBusConnection>
#include <optional>

#include "eventlog/system_power.h"

namespace sky {

class LogindSystemPower final : public SystemPower {
 public:
  // The system bus, connected at the first power-off: a recording that never powers off starts
  // no D-Bus connection and its thread.
  LogindSystemPower() = default;
  // Another bus that offers the logind name, for a check of the request itself.
  explicit LogindSystemPower(const QDBusConnection& bus);

  bool PowerOff(std::string* error) override;

 private:
  std::optional<QDBusConnection> bus_;
};

}  // namespace sky
