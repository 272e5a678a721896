/*
 * Asks logind over D-Bus to power the machine off, waits for the answer and reports a failure as
 * text. Success means that logind accepted the request, not that the machine is already off.
 */
#include "platform/system_power_logind.h"

#include <QDBusError>
#include <QDBusMessage>

namespace sky {
namespace {

constexpr int kReplyTimeoutMs = 25000;

}  // namespace

LogindSystemPower::LogindSystemPower(const QDBusConnection& bus) : bus_(bus) {}

bool LogindSystemPower::PowerOff(std::string* error) {
  // A bus given to the constructor is used as it is; otherwise the system bus is taken at the
  // first call and kept.
  if (!bus_) bus_ = QDBusConnection::systemBus();
  if (!bus_->isConnected()) {
    const QString reason = bus_->lastError().message();
    if (error) {
      *error = "Нет соединения с системной шиной" +
               (reason.isEmpty() ? std::string() : ": " + reason.toStdString());
    }
    return false;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "PowerOff");
  // false: never wait for an interactive authentication prompt.
  call << false;
  // Blocks the calling thread for up to 25 seconds; a timeout also comes back as an error message.
  const QDBusMessage reply = bus_->call(call, QDBus::Block, kReplyTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    // The caller may pass null for error; the D-Bus error name stands in when the reply has no
    // text.
    if (error) {
      *error = reply.errorMessage().isEmpty() ? reply.errorName().toStdString()
                                              : reply.errorMessage().toStdString();
    }
    return false;
  }
  return true;
}

}  // namespace sky
