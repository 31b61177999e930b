// The simulator over its pty, as the console meets it: requests built with the console's own
// codec, replies checked byte by byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "codec.h"
#include "protocol/restart_key.h"
#include "sim/module.h"
#include "sim_line.h"
#include "sim_process.h"

namespace {

using std::chrono::milliseconds;

Bytes F(const std::string& text) { return BuildFrame(text); }

std::string Hex(std::uint16_t v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X %02X", v >> 8, v & 0xFF);
  return s;
}

// The module the simulator starts as with these options, for the values it must answer.
tmxsim::Module Expected() {
  tmxsim::ModuleConfig c;
  c.seed = 7;
  c.steady = true;
  c.broken = {3};
  return tmxsim::Module(c);
}

const std::vector<std::string> kArgs{"--seed", "7", "--steady", "--broken", "3", "--no-pace", "--log"};

class SimWire : public ::testing::Test {
 protected:
  explicit SimWire(std::vector<std::string> extra = {}) : sim(WithDefaults(std::move(extra))), line(sim.devicePath()) {}
  static std::vector<std::string> WithDefaults(std::vector<std::string> extra) {
    extra.insert(extra.begin(), kArgs.begin(), kArgs.end());
    return extra;
  }
  // A request the module must not answer: nothing comes back within a generous wait.
  void ExpectSilence(const std::string& request) { EXPECT_EQ(GetHEXString(line.exchange(F(request), 250)), "") << request; }
  void ExpectReply(const std::string& request, const std::string& reply) {
    EXPECT_EQ(GetHEXString(line.exchange(F(request))), GetHEXString(F(reply))) << request;
  }

  SimProcess sim;
  SimLine line;
  tmxsim::Module module = Expected();
};

TEST_F(SimWire, ReadsEachRegisterKind) {
  const struct {
    const char* request;
    std::uint16_t value;
  } cases[] = {
      {"01 03 00 1E 00 01", 1},                                                       // station
      {"01 03 00 1F 00 01", 5},                                                       // 9600
      {"01 03 00 20 00 01", static_cast<std::uint16_t>(module.DeviceTemperature(0))},
      {"01 03 00 21 00 01", module.HardwareId()},
      {"01 03 00 22 00 01", 0},                                                       // one stop bit
      {"01 03 00 23 00 01", 0},                                                       // no parity
      {"01 03 00 28 00 01", static_cast<std::uint16_t>(module.ChannelReading(1, 0))},
      {"01 03 00 2A 00 01", 0xF800},                                                  // CH3 broken: -2048
      {"01 03 00 39 00 01", static_cast<std::uint16_t>(module.ChannelReading(18, 0))},
      {"01 03 02 F8 00 01", 0},                                                       // offsets start at 0
      {"01 03 03 00 00 01", 0},                                                       // CH9's, past 0x02FF
      {"01 03 05 DC 00 01", 0xF800},                                                  // error output value
  };
  for (const auto& c : cases) ExpectReply(c.request, std::string("01 03 02 ") + Hex(c.value));
  std::vector<std::uint16_t> types;
  ASSERT_EQ(module.Read(0x00DC, 18, 0, types), tmxsim::kOk);
  ExpectReply("01 03 00 DC 00 01", "01 03 02 " + Hex(types[0]));
  ExpectReply("01 03 00 ED 00 01", "01 03 02 " + Hex(types[17]));
}

TEST_F(SimWire, AllChannelReadIs41Bytes) {
  std::string expected = "01 03 24";
  for (int k = 1; k <= 18; ++k) expected += " " + Hex(static_cast<std::uint16_t>(module.ChannelReading(k, 0)));
  const Bytes reply = line.exchange(F("01 03 00 28 00 12"));
  EXPECT_EQ(reply.size(), 41u);
  EXPECT_EQ(GetHEXString(reply), GetHEXString(F(expected)));
}

TEST_F(SimWire, ExceptionReplies) {
  const struct {
    std::string request, reply;
  } cases[] = {
      {"01 03 00 24 00 01", "01 83 02"},  // a hole in the map
      {"01 03 00 25 00 01", "01 83 02"},  // the restart register is write-only
      {"01 03 00 28 00 13", "01 83 02"},  // one past CH18
      {"01 03 00 DB 00 01", "01 83 02"},  // channel selector empty: position -1
      {"01 03 00 28 00 00", "01 83 03"},  // no registers at all
      {"01 06 00 20 00 01", "01 86 02"},  // device temperature is read-only
      {"01 06 00 28 00 01", "01 86 02"},
      {"01 06 00 25 " + Hex(kRestartKey ^ 1), "01 86 03"},
      {"01 06 00 1E 01 2C", "01 86 03"},  // station 300
      {"01 06 00 1F 00 0C", "01 86 03"},  // baud code past 115200
      {"01 06 00 DD 00 02", "01 86 03"},  // not an input-type code
      {"01 06 02 F8 00 80", "01 86 03"},  // offset 12.8
      {"01 04 00 28 00 01", "01 84 01"},  // only 03 and 06
      {"01 07", "01 87 01"},              // a request with no register at all
  };
  for (const auto& c : cases) ExpectReply(c.request, c.reply);
  ExpectReply("01 03 00 1E 00 01", "01 03 02 00 01");  // nothing was changed
}

TEST_F(SimWire, StationZeroIsTheModule) {
  ExpectReply("00 03 00 1E 00 01", "01 03 02 00 01");
  // The auto-search probe gets an answer, even if only an exception.
  EXPECT_EQ(GetHEXString(line.exchange({0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18})), GetHEXString(F("01 83 02")));
  ExpectReply("00 06 02 F8 00 0F", "01 06 02 F8 00 0F");  // the offset write goes to station 0
  ExpectReply("01 03 02 F8 00 01", "01 03 02 00 0F");
}

TEST_F(SimWire, OtherStationsAreIgnoredWithoutLosingTheNext) {
  line.send(F("05 03 00 1E 00 01"));
  std::this_thread::sleep_for(milliseconds(20));
  ExpectReply("01 03 00 1E 00 01", "01 03 02 00 01");
  ExpectSilence("02 06 00 1E 00 09");
  ExpectReply("01 03 00 1E 00 01", "01 03 02 00 01");
  ExpectSilence("01 03 00 1E 00 01 00");  // a bad CRC
  EXPECT_TRUE(sim.waitForLine("for station 5"));
}

TEST_F(SimWire, AnswersOnlyAtItsLineSettings) {
  line.configure(19200);
  ExpectSilence("01 03 00 1E 00 01");
  line.configure(9600, true);
  ExpectSilence("01 03 00 1E 00 01");
  line.configure(9600);
  ExpectReply("01 03 00 1E 00 01", "01 03 02 00 01");
}

TEST_F(SimWire, NewStationAfterItsReply) {
  ExpectReply("01 06 00 1E 00 05", "01 06 00 1E 00 05");
  ExpectSilence("01 03 00 1E 00 01");
  ExpectReply("05 03 00 1E 00 01", "05 03 02 00 05");
  ExpectReply("00 03 00 1E 00 01", "05 03 02 00 05");
}

TEST_F(SimWire, NewLineSettingsAfterTheReply) {
  ExpectReply("01 06 00 1F 00 06", "01 06 00 1F 00 06");  // 19200
  ExpectSilence("01 03 00 1F 00 01");
  line.configure(19200);
  ExpectReply("01 03 00 1F 00 01", "01 03 02 00 06");

  ExpectReply("01 06 00 22 00 02", "01 06 00 22 00 02");  // two stop bits
  ExpectSilence("01 03 00 22 00 01");
  line.configure(19200, true);
  ExpectReply("01 03 00 22 00 01", "01 03 02 00 02");

  // A pty carries no parity: the setting is kept, the line still answers.
  ExpectReply("01 06 00 23 00 02", "01 06 00 23 00 02");
  ExpectReply("01 03 00 23 00 01", "01 03 02 00 02");
}

TEST_F(SimWire, ChannelWritesTakeEffect) {
  const std::uint16_t ch1 = static_cast<std::uint16_t>(module.ChannelReading(1, 0));
  ExpectReply("01 06 02 F8 FF F1", "01 06 02 F8 FF F1");  // offset -1.5
  ExpectReply("01 03 00 28 00 01", "01 03 02 " + Hex(static_cast<std::uint16_t>(ch1 - 15)));
  ExpectReply("01 06 05 DE FF 80", "01 06 05 DE FF 80");  // CH3 error output -12.8
  ExpectReply("01 03 00 2A 00 01", "01 03 02 FF 80");
  ExpectReply("01 06 00 DD 00 11", "01 06 00 DD 00 11");  // CH2 input type 17
  ExpectReply("01 03 00 DD 00 01", "01 03 02 00 11");
}

TEST_F(SimWire, RestartIsSilentForAboutASecond) {
  ExpectReply("01 06 00 25 " + Hex(kRestartKey), "01 06 00 25 " + Hex(kRestartKey));
  ExpectSilence("01 03 00 1E 00 01");
  std::this_thread::sleep_for(milliseconds(900));
  ExpectReply("01 03 00 1E 00 01", "01 03 02 00 01");
}

TEST_F(SimWire, StopsCleanlyOnSigterm) { EXPECT_EQ(sim.stop(), 0); }

// A simulator that cannot start is reported at once, and nothing is left running.
TEST(SimStart, FailureThrowsWithoutWaiting) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(SimProcess({"--station", "0"}), std::runtime_error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A byte that arrives while the restart's reply is still going out belongs to no request:
// the module restarts, drops it, and is back after its silence.
TEST(SimRestart, ByteDuringTheReplyIsDropped) {
  SimProcess sim({"--baud", "300"});  // 33 ms a byte: the reply takes a quarter of a second
  SimLine line(sim.devicePath(), 300);
  line.send(F("01 06 00 25 " + Hex(kRestartKey)));
  Bytes reply;
  while (reply.size() < 6) {
    const Bytes got = line.receive(1000, 10);
    ASSERT_FALSE(got.empty()) << GetHEXString(reply);
    reply.insert(reply.end(), got.begin(), got.end());
  }
  line.send({0x01});  // the station's own address, as the start of a request
  std::this_thread::sleep_for(milliseconds(1200));
  EXPECT_EQ(GetHEXString(line.exchange(F("01 03 00 1E 00 01"), 1000)), GetHEXString(F("01 03 02 00 01")));
  EXPECT_EQ(sim.stop(), 0);
}

class SimBroadcast : public SimWire {
 protected:
  SimBroadcast() : SimWire({"--broadcast-zero"}) {}
};

TEST_F(SimBroadcast, StationZeroWritesAreAppliedUnanswered) {
  ExpectSilence("00 03 00 1E 00 01");
  ExpectSilence("00 06 02 F8 00 0F");
  ExpectReply("01 03 02 F8 00 01", "01 03 02 00 0F");
}

TEST(SimFaults, WrongCrcAndTruncatedReplies) {
  SimProcess bad({"--no-pace", "--bad-crc"});
  SimLine badLine(bad.devicePath());
  const Bytes reply = badLine.exchange(F("01 03 00 1E 00 01"));
  ASSERT_EQ(reply.size(), 7u);
  EXPECT_FALSE(CheckCRC(reply, 7));
  EXPECT_EQ(GetHEXString(Bytes(reply.begin(), reply.begin() + 5)), "01 03 02 00 01");

  SimProcess cut({"--no-pace", "--truncate"});
  SimLine cutLine(cut.devicePath());
  EXPECT_EQ(cutLine.exchange(F("01 03 00 28 00 12")).size(), 20u);
}

TEST(SimFaults, NoiseWithoutGapThenNormalService) {
  SimProcess sim({"--no-pace", "--noise=20000", "--log"});
  SimLine line(sim.devicePath());
  std::size_t noise = 0;
  for (Bytes got; !(got = line.receive(500, 200)).empty();) noise += got.size();
  EXPECT_EQ(noise, 20000u);
  EXPECT_EQ(GetHEXString(line.exchange(F("01 03 00 1E 00 01"))), GetHEXString(F("01 03 02 00 01")));
}

TEST(SimPacing, RepliesTakeTheirLineTime) {
  SimProcess sim;
  SimLine line(sim.devicePath());
  const auto start = std::chrono::steady_clock::now();
  line.send(F("01 03 00 28 00 12"));
  Bytes reply;
  while (reply.size() < 41) {
    const Bytes got = line.receive(500, 200);
    if (got.empty()) break;
    reply.insert(reply.end(), got.begin(), got.end());
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(reply.size(), 41u);
  EXPECT_GE(took, milliseconds(42));  // 41 bytes at 10 bits and 9600 bits per second
}

TEST(SimLink, LinkFollowsTheLifetime) {
  const std::string link = testing::TempDir() + "tmx1808-sim-link-" + std::to_string(getpid());
  {
    SimProcess sim({"--link", link});
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(sim.devicePath(), target);
    SimLine line(link);
    EXPECT_EQ(GetHEXString(line.exchange(F("01 03 00 1E 00 01"))), GetHEXString(F("01 03 02 00 01")));
  }
  struct stat st {};
  EXPECT_NE(lstat(link.c_str(), &st), 0);
}

}  // namespace
