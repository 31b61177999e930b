// Modbus RTU framing: CRC-16/MODBUS, request text to frame, bytes to monitor text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A request text that is not "hh hh ..." with every part a byte in hex.
struct FrameTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// CRC of the first Nums bytes (none when Nums <= 0), computed bit by bit.
void GetCRC(const Bytes& Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH);

// True when the last two of the first Nums bytes are the CRC of those before them, low byte first.
bool CheckCRC(const Bytes& Data, std::int16_t Nums);

// Upper-case hex pairs joined by single spaces; empty for an empty array.
std::string GetHEXString(const Bytes& bData);

// One byte per Delimiter-separated part; throws FrameTextError on an empty or non-hex part or one above 255.
Bytes GetByteArrForHexString(std::string_view inHexString, std::string_view Delimiter);

// Request bytes with their CRC appended, low byte first; throws FrameTextError on a malformed text.
Bytes BuildFrame(std::string_view requestText);
