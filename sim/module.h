// The TMX1808's register map and state, without any line or protocol: the server asks it
// to read and write registers and applies the after-effects of a write once its reply is out.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace tmxsim {

inline constexpr int kChannels = 18;

// Modbus exception codes the module answers with; 0 means the request is carried out.
inline constexpr std::uint8_t kOk = 0;
inline constexpr std::uint8_t kIllegalFunction = 1;
inline constexpr std::uint8_t kIllegalAddress = 2;
inline constexpr std::uint8_t kIllegalValue = 3;

// The module's serial settings, as the codes of its registers 0x1F, 0x23 and 0x22.
struct LineSettings {
  int baudCode = 5;  // position in kModuleBaudRates
  int parity = 0;    // 0 none, 1 odd, 2 even
  int stopBits = 0;  // 0 one, 1 one and a half, 2 two
  bool operator==(const LineSettings&) const = default;
};

inline constexpr int kModuleBaudRates[12] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};

int BaudRateOf(int baudCode);   // bits per second; 0 for a code outside the list
int BaudCodeOf(int rate);       // -1 for a rate outside the list
// Bits on the line per byte: start, 8 data, parity, stop bits (1.5 counts as 2).
int BitsPerChar(const LineSettings& line);

struct ModuleConfig {
  int station = 1;
  LineSettings line;
  std::uint32_t seed = 1;
  std::set<int> broken;  // channels 1..18 whose sensor is open
  bool steady = false;   // temperatures hold their start values
};

// What a write changes beyond the register itself, applied after its reply has gone out.
enum class AfterEffect { None, Station, Line, Restart };

class Module {
 public:
  explicit Module(const ModuleConfig& config);

  // Reads count registers from addr at nowMs (milliseconds since start) into out.
  std::uint8_t Read(std::uint16_t addr, std::uint16_t count, std::int64_t nowMs, std::vector<std::uint16_t>& out) const;
  // Checks a single-register write without changing anything.
  std::uint8_t CheckWrite(std::uint16_t addr, std::uint16_t value) const;
  // Applies a write that CheckWrite accepted.
  AfterEffect Write(std::uint16_t addr, std::uint16_t value);

  int Station() const { return station_; }
  const LineSettings& Line() const { return line_; }
  // Live temperature of channel 1..18 in tenths, offset added; the error output value when broken.
  std::int16_t ChannelReading(int channel, std::int64_t nowMs) const;
  std::int16_t DeviceTemperature(std::int64_t nowMs) const;
  std::uint16_t HardwareId() const { return hardwareId_; }

 private:
  struct Drift {
    double base;       // tenths
    double amplitude;  // tenths
    double periodMs;
    double phase;
    std::int16_t at(std::int64_t nowMs, bool steady) const;
  };
  std::uint16_t Value(std::uint16_t addr, std::int64_t nowMs) const;

  int station_;
  LineSettings line_;
  bool steady_;
  std::uint16_t hardwareId_;
  Drift device_;
  Drift channel_[kChannels];
  bool broken_[kChannels] = {};
  std::uint16_t inputType_[kChannels] = {};
  std::int16_t offset_[kChannels] = {};
  std::int16_t errorValue_[kChannels] = {};
};

}  // namespace tmxsim
