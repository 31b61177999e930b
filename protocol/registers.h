// The TMX1808's holding registers as the console uses them, and the request codes
// that the console's commands leave in RequestType.
#pragma once

#include <array>
#include <cstdint>

namespace tmx {

inline constexpr int kChannels = 18;

namespace reg {
inline constexpr std::uint16_t StationAddress = 0x001E;
inline constexpr std::uint16_t BaudRate = 0x001F;     // a position of the module's rate list
inline constexpr std::uint16_t DeviceTemp = 0x0020;   // signed tenths
inline constexpr std::uint16_t HardwareId = 0x0021;   // unsigned
inline constexpr std::uint16_t StopBits = 0x0022;     // 0 "1.0", 1 "1.5", 2 "2.0"
inline constexpr std::uint16_t Parity = 0x0023;       // 0 "NONE", 1 "ODD", 2 "EVEN"
inline constexpr std::uint16_t Restart = 0x0025;      // write kRestartKey
// Per-channel blocks; channel position c is 0 for CH1 .. 17 for CH18.
inline constexpr std::uint16_t ChannelTemp = 0x0028;  // + c, signed tenths, -2048 marks a fault
inline constexpr std::uint16_t InputType = 0x00DC;    // + c, a code of kInputTypeCodes
inline constexpr std::uint16_t Offset = 0x02F8;       // + c, signed tenths
inline constexpr std::uint16_t ErrorOutput = 0x05DC;  // + c, signed tenths
}  // namespace reg

// -2048 in a temperature register: the channel's sensor is faulty.
inline constexpr std::int16_t kTemperatureFault = -2048;

// Module input-type codes, indexed by the console's input-type list position
// (0 PT100, 1 PT1000; the list shows only those two).
inline constexpr std::array<std::uint8_t, 10> kInputTypeCodes = {0, 1, 16, 17, 18, 19, 20, 21, 22, 23};

namespace code {
inline constexpr std::int32_t Write = 0;  // every write and the restart
inline constexpr std::int32_t InputType = 7;
inline constexpr std::int32_t HardwareId = 8;
inline constexpr std::int32_t Offset = 9;
inline constexpr std::int32_t BaudRate = 10;
inline constexpr std::int32_t StationAddress = 13;
inline constexpr std::int32_t DeviceTemp = 18;
inline constexpr std::int32_t AllTemps = 26;
inline constexpr std::int32_t StopBits = 34;
inline constexpr std::int32_t Parity = 35;
inline constexpr std::int32_t ErrorOutput = 52;
inline constexpr std::int32_t Search = -1;  // set by the auto-search only

// Single-channel reads, channel k = 1..18: 22..25, 27..31, 40..48.
constexpr std::int32_t ChannelTemp(int k) { return k <= 4 ? 21 + k : k <= 9 ? 22 + k : 30 + k; }
}  // namespace code

}  // namespace tmx
