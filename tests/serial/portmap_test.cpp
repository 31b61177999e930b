// The map from port numbers to devices: the environment, the settings, discovery, numbering.
#include "portmap.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "sio.h"

namespace {

using portmap::Map;

// Entries are split at ";" and spaces are trimmed. An entry without "=", without a path, or whose
// number is not 1 or more is dropped; for a repeated number the first entry wins, so 7 stays
// /dev/e.
TEST(PortMap, ParsesTheEnvironmentText) {
  const struct {
    const char* text;
    Map expected;
  } cases[] = {
      {"", {}},
      {"1=/dev/pts/3;5=/dev/ttyUSB0", {{1, "/dev/pts/3"}, {5, "/dev/ttyUSB0"}}},
      {" 2 = /dev/pts/7 ; ;", {{2, "/dev/pts/7"}}},
      {"0=/dev/a;-1=/dev/b;x=/dev/c;3=;4/dev/d;7=/dev/e;7=/dev/f", {{7, "/dev/e"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(portmap::parse(c.text), c.expected) << c.text;
}

// ttyUSB1 already holds 3, so ttyUSB0 takes 2 and ttyACM0 skips to 4. ttyS4 keeps 1 although it is
// not among the discovered devices.
TEST(PortMap, NumbersDevicesAtTheLowestFreeNumbers) {
  const Map fixed{{1, "/dev/ttyS4"}, {3, "/dev/ttyUSB1"}};
  const Map expected{{1, "/dev/ttyS4"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB1"}, {4, "/dev/ttyACM0"}};
  // A device the settings already number keeps that number only.
  EXPECT_EQ(portmap::assign(fixed, {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"}), expected);
  EXPECT_EQ(portmap::assign({}, {"/dev/ttyUSB0"}), (Map{{1, "/dev/ttyUSB0"}}));
}

TEST(PortMap, DiscoversSerialDevicesButNotTheConsole) {
  QTemporaryDir sys;
  ASSERT_TRUE(sys.isValid());
  const std::filesystem::path root = sys.path().toStdString();
  const auto tty = [&](const std::string& name, const char* type = nullptr) {
    std::filesystem::create_directories(root / name);
    if (type) std::ofstream(root / name / "type") << type << "\n";
  };
  tty("ttyS0", "4");  // the active console
  tty("ttyS1", "0");  // a slot without a UART
  tty("ttyS2", "4");
  tty("ttyS3");       // no type: not a serial-core UART
  tty("ttyUSB10");
  tty("ttyUSB2");
  tty("ttyACM0");
  tty("ttyAMA0");
  tty("tty1");
  tty("ttyUSBx");
  tty("console");
  std::ofstream(root / "console" / "active") << "tty0 ttyS0\n";

  // Devices come grouped by kind, and by number within a kind: ttyUSB2 goes before ttyUSB10, where
  // text order would turn them round.
  const std::vector<std::string> expected{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS2",
                                          "/dev/ttyAMA0"};
  EXPECT_EQ(portmap::discover(root.string()), expected);
  // A missing directory gives an empty list, not an exception.
  EXPECT_TRUE(portmap::discover((root / "missing").string()).empty());
}

class PortMapSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    // Has to run before the QSettings object is made, so that the test uses the temporary
    // directory and leaves the user's own settings alone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings settings(QStringLiteral("tmx1808-console"), QStringLiteral("tmx1808-console"));
    settings.setValue(QStringLiteral("Ports/COM5"), QStringLiteral("/dev/ttyUSB0"));
    settings.setValue(QStringLiteral("Ports/COM7"), QStringLiteral(" /dev/pts/9 "));
    settings.setValue(QStringLiteral("Ports/COMX"), QStringLiteral("/dev/ttyUSB1"));
    settings.setValue(QStringLiteral("Ports/Baud"), QStringLiteral("/dev/ttyUSB2"));
    settings.setValue(QStringLiteral("Ports/COM8"), QString());
  }
  void TearDown() override {
    // Set to empty instead of unset: unset would bring the settings back into the map for later
    // tests.
    setenv("TMX1808_PORTS", "", 1);
    sio_refreshPortMap();
  }
  QTemporaryDir config;
};

// Of the five entries written in SetUp two remain: COM7 loses its spaces, while COMX, Baud and the
// empty COM8 are dropped.
TEST_F(PortMapSystem, SettingsKeepTheirNumbers) {
  EXPECT_EQ(portmap::configured(), (Map{{5, "/dev/ttyUSB0"}, {7, "/dev/pts/9"}}));
}

TEST_F(PortMapSystem, TheEnvironmentIsTheWholeMapWhenSet) {
  setenv("TMX1808_PORTS", "4=/dev/pts/1", 1);
  sio_refreshPortMap();
  EXPECT_STREQ(sio_devicePath(4), "/dev/pts/1");
  // Port 5 is in the settings, but the two sources are not merged.
  EXPECT_STREQ(sio_devicePath(5), "");

  setenv("TMX1808_PORTS", "", 1);  // set but empty: no ports at all
  sio_refreshPortMap();
  EXPECT_TRUE(portmap::current().empty());

  unsetenv("TMX1808_PORTS");
  sio_refreshPortMap();
  EXPECT_STREQ(sio_devicePath(5), "/dev/ttyUSB0");
}

}  // namespace
