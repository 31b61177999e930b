#include "module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "protocol/restart_key.h"

namespace tmxsim {

namespace {

enum class Kind { Station, Baud, DeviceTemp, HardwareId, StopBits, Parity, Restart, Temperature, InputType, Offset, ErrorValue };

struct Register {
  Kind kind;
  std::uint16_t first;
  std::uint16_t count;
  bool readable;
  bool writable;
};

constexpr Register kRegisters[] = {
    {Kind::Station, 0x001E, 1, true, true},
    {Kind::Baud, 0x001F, 1, true, true},
    {Kind::DeviceTemp, 0x0020, 1, true, false},
    {Kind::HardwareId, 0x0021, 1, true, false},
    {Kind::StopBits, 0x0022, 1, true, true},
    {Kind::Parity, 0x0023, 1, true, true},
    {Kind::Restart, 0x0025, 1, false, true},
    {Kind::Temperature, 0x0028, kChannels, true, false},
    {Kind::InputType, 0x00DC, kChannels, true, true},
    {Kind::Offset, 0x02F8, kChannels, true, true},
    {Kind::ErrorValue, 0x05DC, kChannels, true, true},
};

const Register* Find(std::uint16_t addr) {
  for (const Register& r : kRegisters) {
    if (addr >= r.first && addr < r.first + r.count) return &r;
  }
  return nullptr;
}

bool IsInputType(std::uint16_t code) { return code == 0 || code == 1 || (code >= 16 && code <= 23); }

// Offsets are trimmed within -12.8 .. 12.7 degrees.
bool IsOffset(std::int16_t tenths) { return tenths >= -128 && tenths <= 127; }

std::int16_t Clamp16(long v) { return static_cast<std::int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// mt19937's raw output is the same on every platform; the standard distributions are not.
struct Dice {
  std::mt19937 rng;
  double real(double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); }
  std::uint32_t whole(std::uint32_t lo, std::uint32_t hi) { return lo + rng() % (hi - lo + 1); }
};

}  // namespace

int BaudRateOf(int baudCode) { return baudCode >= 0 && baudCode < 12 ? kModuleBaudRates[baudCode] : 0; }

int BaudCodeOf(int rate) {
  for (int i = 0; i < 12; ++i) {
    if (kModuleBaudRates[i] == rate) return i;
  }
  return -1;
}

int BitsPerChar(const LineSettings& line) { return 1 + 8 + (line.parity != 0 ? 1 : 0) + (line.stopBits != 0 ? 2 : 1); }

std::int16_t Module::Drift::at(std::int64_t nowMs, bool steady) const {
  const double t = steady ? 0.0 : static_cast<double>(nowMs);
  return Clamp16(std::lround(base + amplitude * std::sin(2 * std::numbers::pi * t / periodMs + phase)));
}

Module::Module(const ModuleConfig& config)
    : station_(config.station), line_(config.line), steady_(config.steady) {
  Dice dice{std::mt19937(config.seed)};
  hardwareId_ = static_cast<std::uint16_t>(dice.whole(1, 65535));
  device_ = {dice.real(300, 400), dice.real(3, 8), dice.real(300e3, 900e3), dice.real(0, 2 * std::numbers::pi)};
  for (int c = 0; c < kChannels; ++c) {
    channel_[c] = {dice.real(180, 320), dice.real(5, 20), dice.real(120e3, 600e3), dice.real(0, 2 * std::numbers::pi)};
    inputType_[c] = static_cast<std::uint16_t>(dice.whole(0, 1));
    errorValue_[c] = -2048;
    broken_[c] = config.broken.contains(c + 1);
  }
}

std::int16_t Module::ChannelReading(int channel, std::int64_t nowMs) const {
  const int c = channel - 1;
  if (broken_[c]) return errorValue_[c];
  return Clamp16(long{channel_[c].at(nowMs, steady_)} + offset_[c]);
}

std::int16_t Module::DeviceTemperature(std::int64_t nowMs) const { return device_.at(nowMs, steady_); }

std::uint16_t Module::Value(std::uint16_t addr, std::int64_t nowMs) const {
  const Register& r = *Find(addr);
  const int i = addr - r.first;
  switch (r.kind) {
    case Kind::Station: return static_cast<std::uint16_t>(station_);
    case Kind::Baud: return static_cast<std::uint16_t>(line_.baudCode);
    case Kind::DeviceTemp: return static_cast<std::uint16_t>(DeviceTemperature(nowMs));
    case Kind::HardwareId: return hardwareId_;
    case Kind::StopBits: return static_cast<std::uint16_t>(line_.stopBits);
    case Kind::Parity: return static_cast<std::uint16_t>(line_.parity);
    case Kind::Temperature: return static_cast<std::uint16_t>(ChannelReading(i + 1, nowMs));
    case Kind::InputType: return inputType_[i];
    case Kind::Offset: return static_cast<std::uint16_t>(offset_[i]);
    case Kind::ErrorValue: return static_cast<std::uint16_t>(errorValue_[i]);
    case Kind::Restart: break;
  }
  return 0;
}

std::uint8_t Module::Read(std::uint16_t addr, std::uint16_t count, std::int64_t nowMs, std::vector<std::uint16_t>& out) const {
  out.clear();
  if (count < 1 || count > 125) return kIllegalValue;
  for (std::uint32_t a = addr; a < std::uint32_t{addr} + count; ++a) {
    const Register* r = a <= 0xFFFF ? Find(static_cast<std::uint16_t>(a)) : nullptr;
    if (r == nullptr || !r->readable) return kIllegalAddress;
  }
  for (std::uint16_t k = 0; k < count; ++k) out.push_back(Value(static_cast<std::uint16_t>(addr + k), nowMs));
  return kOk;
}

std::uint8_t Module::CheckWrite(std::uint16_t addr, std::uint16_t value) const {
  const Register* r = Find(addr);
  if (r == nullptr || !r->writable) return kIllegalAddress;
  bool ok = true;
  switch (r->kind) {
    case Kind::Station: ok = value >= 1 && value <= 247; break;
    case Kind::Baud: ok = value < 12; break;
    case Kind::StopBits:
    case Kind::Parity: ok = value <= 2; break;
    case Kind::Restart: ok = value == kRestartKey; break;
    case Kind::InputType: ok = IsInputType(value); break;
    case Kind::Offset: ok = IsOffset(static_cast<std::int16_t>(value)); break;
    case Kind::ErrorValue: break;
    default: ok = false; break;
  }
  return ok ? kOk : kIllegalValue;
}

AfterEffect Module::Write(std::uint16_t addr, std::uint16_t value) {
  const Register& r = *Find(addr);
  const int i = addr - r.first;
  switch (r.kind) {
    case Kind::Station: station_ = value; return AfterEffect::Station;
    case Kind::Baud: line_.baudCode = value; return AfterEffect::Line;
    case Kind::StopBits: line_.stopBits = value; return AfterEffect::Line;
    case Kind::Parity: line_.parity = value; return AfterEffect::Line;
    case Kind::Restart: return AfterEffect::Restart;
    case Kind::InputType: inputType_[i] = value; break;
    case Kind::Offset: offset_[i] = static_cast<std::int16_t>(value); break;
    case Kind::ErrorValue: errorValue_[i] = static_cast<std::int16_t>(value); break;
    default: break;
  }
  return AfterEffect::None;
}

}  // namespace tmxsim
