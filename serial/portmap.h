// The map from port numbers (n stands for COMn) to the devices behind them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace portmap {
using Map = std::map<std::int32_t, std::string>;

// "1=/dev/pts/3;5=/dev/ttyUSB0"; malformed entries are skipped, the first entry for a number wins.
Map parse(std::string_view text);

// Entries of the settings group "Ports" ("COM5" = "/dev/ttyUSB0").
Map configured();

// Serial devices found under a sysfs tty class directory, as /dev paths in the order they are
// numbered: ttyUSB*, ttyACM*, the real UARTs among ttyS*, ttyAMA*; never the active kernel console.
std::vector<std::string> discover(const std::string& sysClassTty = "/sys/class/tty");

// Gives each device not already in `fixed` the lowest free number from 1.
Map assign(Map fixed, const std::vector<std::string>& devices);

// TMX1808_PORTS when set (the whole map, even when empty), else settings plus discovery.
Map systemMap();

// The map in use; built on first use, rebuilt by sio_refreshPortMap().
const Map& current();
}  // namespace portmap
