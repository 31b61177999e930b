// The register map's rules and the simulated readings, without a line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "protocol/restart_key.h"
#include "sim/module.h"
#include "sim/options.h"

namespace {

using namespace tmxsim;

// CH5 is broken in every module made here, so tests of normal readings have to skip it. A steady
// module gives the same reading at any time.
Module Make(std::uint32_t seed = 1, bool steady = false) {
  ModuleConfig c;
  c.seed = seed;
  c.steady = steady;
  c.broken = {5};
  return Module(c);
}

TEST(SimModule, ReadRangesAndErrors) {
  const Module m = Make();
  const struct {
    std::uint16_t addr, count;
    std::uint8_t result;
  } cases[] = {
      {0x001E, 6, kOk},              // station .. parity in one go
      {0x001E, 8, kIllegalAddress},  // runs into 0x24 and the write-only restart
      {0x0000, 5, kIllegalAddress},  // the auto-search probe
      {0x0028, 18, kOk},
      {0x0027, 2, kIllegalAddress},
      {0x0028, 19, kIllegalAddress},
      {0x00DC, 18, kOk},
      {0x00DB, 1, kIllegalAddress},  // channel position -1
      {0x02F7, 1, kIllegalAddress},
      {0x02F8, 18, kOk},
      {0x05DC, 18, kOk},
      {0x05EE, 1, kIllegalAddress},
      {0xFFFF, 2, kIllegalAddress},  // would wrap
      {0x0028, 0, kIllegalValue},
      {0x0028, 126, kIllegalValue},
  };
  // One vector serves all the cases, so the size check also proves that a refused read leaves
  // nothing behind from an earlier successful one. The count is judged before the range: 126
  // registers from 0x0028 would also run past CH18 at 0x0039, yet the answer is kIllegalValue.
  std::vector<std::uint16_t> out;
  for (const auto& c : cases) {
    EXPECT_EQ(m.Read(c.addr, c.count, 0, out), c.result) << std::hex << c.addr << " x" << std::dec << c.count;
    EXPECT_EQ(out.size(), c.result == kOk ? c.count : 0u);
  }
}

TEST(SimModule, WriteChecks) {
  const Module m = Make();
  const struct {
    std::uint16_t addr, value;
    std::uint8_t result;
  } cases[] = {
      {0x001E, 1, kOk},     {0x001E, 247, kOk},   {0x001E, 0, kIllegalValue},    {0x001E, 248, kIllegalValue},
      {0x001F, 11, kOk},    {0x001F, 12, kIllegalValue},
      {0x0022, 2, kOk},     {0x0022, 3, kIllegalValue},    {0x0023, 2, kOk},     {0x0023, 3, kIllegalValue},
      {0x0025, kRestartKey, kOk},                          {0x0025, 0, kIllegalValue},
      {0x00DC, 1, kOk},     {0x00DC, 16, kOk},    {0x00ED, 23, kOk},    {0x00DC, 2, kIllegalValue},
      {0x00DC, 24, kIllegalValue},
      {0x02F8, 127, kOk},   {0x02F8, 0xFF80, kOk},         {0x02F8, 128, kIllegalValue}, {0x0309, 0xFF7F, kIllegalValue},
      {0x05DC, 0x8000, kOk},                               {0x05ED, 0x7FFF, kOk},
      {0x0020, 1, kIllegalAddress}, {0x0021, 1, kIllegalAddress}, {0x0024, 1, kIllegalAddress},
      {0x0028, 1, kIllegalAddress}, {0x00DB, 0, kIllegalAddress}, {0x05DB, 0, kIllegalAddress},
  };
  for (const auto& c : cases) EXPECT_EQ(m.CheckWrite(c.addr, c.value), c.result) << std::hex << c.addr << " = " << c.value;
}

// Write stores the value at once and returns what the caller still has to do about it, such as
// moving to the new line settings after the reply.
TEST(SimModule, WritesAndTheirAfterEffects) {
  Module m = Make(1, true);
  EXPECT_EQ(m.Write(0x001E, 9), AfterEffect::Station);
  EXPECT_EQ(m.Station(), 9);
  EXPECT_EQ(m.Write(0x001F, 11), AfterEffect::Line);
  EXPECT_EQ(m.Write(0x0023, 1), AfterEffect::Line);
  EXPECT_EQ(m.Write(0x0022, 2), AfterEffect::Line);
  // The fields are baud code, parity and stop bits, so the value 1 written to 0x0023 comes before
  // the 2 written to 0x0022.
  EXPECT_EQ(m.Line(), (LineSettings{11, 1, 2}));
  EXPECT_EQ(m.Write(0x0025, kRestartKey), AfterEffect::Restart);

  // Readings and offsets are both in tenths, so 0xFFF1, which is -15, lowers the reading by
  // exactly 15. The comparison needs the steady module.
  const std::int16_t ch1 = m.ChannelReading(1, 0);
  EXPECT_EQ(m.Write(0x02F8, 0xFFF1), AfterEffect::None);  // -1.5
  EXPECT_EQ(m.ChannelReading(1, 0), ch1 - 15);
  // A broken channel shows its error output value, without the offset.
  EXPECT_EQ(m.ChannelReading(5, 0), -2048);
  // Both addresses are their block's start plus 4, which is CH5. The offset of 20 must not show:
  // the reading is 100 and not 120.
  m.Write(0x02FC, 20);
  m.Write(0x05E0, 0x0064);
  EXPECT_EQ(m.ChannelReading(5, 0), 100);
}

// Samples ten minutes at one-second steps. Each reading must stay within 15.0 to 35.0 and differ
// from the one before by at most 0.2.
TEST(SimModule, ReadingsArePlausibleAndDriftSlowly) {
  const Module m = Make(3);
  bool moved = false;
  for (int k = 1; k <= 18; ++k) {
    if (k == 5) continue;
    std::int16_t last = m.ChannelReading(k, 0);
    for (std::int64_t t = 1000; t <= 600'000; t += 1000) {
      const std::int16_t now = m.ChannelReading(k, t);
      EXPECT_GE(now, 150);
      EXPECT_LE(now, 350);
      EXPECT_LE(std::abs(now - last), 2) << "CH" << k << " at " << t << " ms";
      // Without this flag a module whose readings never change would pass the bounds above. One
      // change on one channel is enough.
      moved |= now != last;
      last = now;
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_GE(m.DeviceTemperature(0), 250);
  EXPECT_LE(m.DeviceTemperature(0), 410);

  const Module still = Make(3, true);
  EXPECT_EQ(still.ChannelReading(1, 0), still.ChannelReading(1, 123'456));
}

// Two modules built separately from one seed must agree, which lets a test predict what a
// simulator in another process will answer.
TEST(SimModule, SeedChoosesTheModule) {
  EXPECT_EQ(Make(4).HardwareId(), Make(4).HardwareId());
  EXPECT_EQ(Make(4).ChannelReading(2, 500), Make(4).ChannelReading(2, 500));
  EXPECT_NE(Make(4).HardwareId(), Make(5).HardwareId());
}

// A character is one start bit, eight data bits, a parity bit if parity is on, and the stop bits.
// Stop code 1 means 1.5 bits and counts as two, so {5, 0, 1} gives 11; {5, 2, 2} gives 1 + 8 + 1 +
// 2 = 12.
TEST(SimModule, CharacterBits) {
  EXPECT_EQ(BitsPerChar({5, 0, 0}), 10);
  EXPECT_EQ(BitsPerChar({5, 1, 0}), 11);
  EXPECT_EQ(BitsPerChar({5, 0, 2}), 11);
  EXPECT_EQ(BitsPerChar({5, 0, 1}), 11);
  EXPECT_EQ(BitsPerChar({5, 2, 2}), 12);
}

// Takes the words by value because argv points into their writable buffers, which must live until
// ParseArgs returns. The first entry stands for the program name, and the error text is dropped.
bool Parse(std::vector<std::string> words, SimArgs& args) {
  std::vector<char*> argv{const_cast<char*>("tmx1808-sim")};
  for (std::string& w : words) argv.push_back(w.data());
  std::string error;
  return ParseArgs(static_cast<int>(argv.size()), argv.data(), args, error);
}

TEST(SimOptions, DefaultsAndValues) {
  SimArgs d;
  ASSERT_TRUE(Parse({}, d));
  EXPECT_EQ(d.module.station, 1);
  EXPECT_EQ(d.module.line, (LineSettings{5, 0, 0}));
  EXPECT_TRUE(d.server.pace);
  EXPECT_EQ(d.server.noiseBytes, 0);

  SimArgs a;
  ASSERT_TRUE(Parse({"--station", "17", "--baud", "43000", "--parity", "even", "--stop", "1.5", "--broken", "1,18",
                     "--noise", "--device", "/dev/ttyUSB0", "--seed", "9"},
                    a));
  EXPECT_EQ(a.module.station, 17);
  EXPECT_EQ(a.module.line, (LineSettings{8, 2, 1}));
  EXPECT_EQ(a.module.broken, (std::set<int>{1, 18}));
  // A bare --noise is stored as -1, which keeps it apart from the default 0, no noise. An explicit
  // --noise=0 is refused below.
  EXPECT_EQ(a.server.noiseBytes, -1);
  EXPECT_TRUE(a.server.device);
  EXPECT_EQ(a.server.seed, 9u);

  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--station", "0"}, {"--station", "248"}, {"--baud", "1234"}, {"--parity", "mark"}, {"--stop", "3"},
           {"--broken", "19"}, {"--broken", "3,"}, {"--noise=0"}, {"--seed", "-1"}, {"--bogus"}, {"stray"}}) {
    // Fresh arguments for each case, so nothing parsed earlier can influence the result.
    SimArgs b;
    EXPECT_FALSE(Parse(bad, b)) << bad[0];
  }
}

}  // namespace
