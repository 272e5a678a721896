// The power-off's refusal when there is no bus to ask: told in the window's language, with the
// bus's own reason after it.
#include "platform/system_power_logind.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include "support/temp_folder.h"

namespace sky {
namespace {

TEST(LogindSystemPowerTest, NoBusIsToldInRussian) {
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  const test::TempFolder temp("sky_no_bus");
  const QString address = "unix:path=" + QString::fromStdString((temp / "no-bus").string());
  const QDBusConnection bus = QDBusConnection::connectToBus(address, "sky_no_bus");
  ASSERT_FALSE(bus.isConnected());
  LogindSystemPower power(bus);
  std::string error;
  EXPECT_FALSE(power.PowerOff(&error));
  EXPECT_EQ(error.rfind("Нет соединения с системной шиной: ", 0), 0u) << error;
  QDBusConnection::disconnectFromBus("sky_no_bus");
}

}  // namespace
}  // namespace sky
