// Baud-rate tables: rate in bits per second to the serial library's baud code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Global {
extern std::array<std::string, 20> BaudRateText;  // "50" ... "921600"
extern std::array<std::int16_t, 20> BaudCodes;     // position i holds i
extern bool TablesReady;

void InitPCommTables();                        // fills the tables once per process
std::int32_t BaudCodeOf(std::int32_t rate);    // -1 when the rate is not in the table
}  // namespace Global
