// A second, independent master: mbpoll reads the 18 channels, and what it prints matches the
// reply that the simulator logged for that exchange.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim_process.h"

namespace {

// Runs the command through the shell and gathers its standard output. If the pipe cannot be opened
// the result is empty, which the count of polled rows then reports.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

TEST(SimMbpoll, ReadsTheChannelsTheSimulatorLogged) {
  ASSERT_EQ(std::system("command -v mbpoll >/dev/null"), 0) << "mbpoll is missing: run scripts/setup";
  SimProcess sim({"--log", "--broken", "4"});
  // With -0 the references count from zero, so -r 40 is register 0x28, CH1. Merging stderr puts
  // mbpoll's own error text into the failure message below.
  const std::string out = Capture("mbpoll -m rtu -a 1 -b 9600 -P none -s 1 -t 4 -0 -r 40 -c 18 -1 -o 1 " + sim.devicePath() + " 2>&1");

  std::vector<unsigned> polled;
  const std::regex row(R"(\[(\d+)\]:\s+(\d+))");
  for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) {
    EXPECT_EQ(std::stoi((*it)[1]), 40 + static_cast<int>(polled.size()));
    polled.push_back(static_cast<unsigned>(std::stoul((*it)[2])));
  }
  ASSERT_EQ(polled.size(), 18u) << out;
  EXPECT_EQ(polled[3], 0xF800u);  // -2048

  ASSERT_TRUE(sim.waitForLine(" TX 01 03 24 "));
  std::string logged;
  for (const std::string& line : sim.lines()) {
    // 0x24 is the byte count, 36 for 18 registers. There is no break, so the last matching line
    // wins.
    if (line.find(" TX 01 03 24 ") != std::string::npos) logged = line.substr(line.find("24 ") + 3);
  }
  std::istringstream hex(logged);
  std::vector<unsigned> bytes;
  for (std::string b; hex >> b;) bytes.push_back(std::stoul(b, nullptr, 16));
  ASSERT_EQ(bytes.size(), 38u) << logged;  // 36 data bytes and the CRC
  // The high byte comes first: F8 00 gives 0xF800, printed as 63488. The two CRC bytes are not
  // compared.
  for (int k = 0; k < 18; ++k) EXPECT_EQ(polled[k], bytes[2 * k] << 8 | bytes[2 * k + 1]) << "CH" << k + 1;
}

}  // namespace
