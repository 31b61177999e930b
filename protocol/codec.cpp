/*
 * Turns hex request text into bytes and framed requests, and bytes back into hex text. BuildFrame
 * parses its text with GetByteArrForHexString, then has GetCRC fill two appended bytes. CheckCRC
 * recomputes through the same GetCRC, so building and checking agree on byte order. Malformed text
 * is reported as FrameTextError, and no state survives a call.
 */
#include "protocol/codec.h"

#include <algorithm>
#include <limits>

void GetCRC(const Bytes& Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH) {
  // Never read past the array, whatever count the caller passes.
  const std::size_t n = Nums <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(Nums), Data.size());
  // Bits leave at the low end, so the polynomial below is in its bit-reversed form. With n = 0 the
  // loop is skipped and both outputs are FF.
  std::uint16_t acc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    acc ^= Data[i];
    for (int bit = 0; bit < 8; ++bit) {
      const bool odd = (acc & 1) != 0;
      acc >>= 1;
      if (odd) acc ^= 0xA001;
    }
  }
  crcL = static_cast<std::uint8_t>(acc & 0xFF);
  crcH = static_cast<std::uint8_t>(acc >> 8);
}

bool CheckCRC(const Bytes& Data, std::int16_t Nums) {
  // Three is one data byte plus the CRC. Negative counts must fail first, because the cast would
  // turn them into huge sizes.
  if (Nums < 3 || static_cast<std::size_t>(Nums) > Data.size()) return false;
  std::uint8_t lo = 0, hi = 0;
  GetCRC(Data, static_cast<std::int16_t>(Nums - 2), lo, hi);
  return lo == Data[Nums - 2] && hi == Data[Nums - 1];
}

std::string GetHEXString(const Bytes& bData) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bData.size() * 3);
  for (std::uint8_t b : bData) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::uint8_t ParseHexByte(std::string_view part) {
  if (part.empty()) throw FrameTextError("命令文本格式错误: 有空的字节");
  unsigned value = 0;
  for (char c : part) {
    const int d = HexDigit(c);
    if (d < 0) throw FrameTextError("命令文本格式错误: \"" + std::string(part) + "\" 不是十六进制数");
    value = value * 16 + static_cast<unsigned>(d);
    // Testing after each digit keeps value from overflowing on a long part, while leading zeros
    // still pass: "0001" gives 1.
    if (value > 0xFF) throw FrameTextError("命令文本格式错误: \"" + std::string(part) + "\" 超出 00~FF");
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

Bytes GetByteArrForHexString(std::string_view inHexString, std::string_view Delimiter) {
  const auto first = inHexString.find_first_not_of(' ');
  if (first == std::string_view::npos) throw FrameTextError("命令文本格式错误: 文本为空");
  const auto last = inHexString.find_last_not_of(' ');
  std::string_view text = inHexString.substr(first, last - first + 1);
  if (Delimiter.empty()) throw FrameTextError("命令文本格式错误: 分隔符为空");

  Bytes out;
  for (;;) {
    const auto cut = text.find(Delimiter);
    // Without a further delimiter, cut is npos and substr takes the whole rest. Doubled
    // delimiters, as in "01  03", yield an empty part, which is refused.
    out.push_back(ParseHexByte(text.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + Delimiter.size());
  }
  return out;
}

Bytes BuildFrame(std::string_view requestText) {
  Bytes frame = GetByteArrForHexString(requestText, " ");
  // The CRC count is 16-bit; a longer text cannot be framed.
  if (frame.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    throw FrameTextError("命令文本格式错误: 文本过长");
  const auto n = static_cast<std::int16_t>(frame.size());
  frame.resize(frame.size() + 2);
  // n was taken before the resize, so the CRC covers only the request bytes. The resize has to
  // come first, since the references passed here point into the new tail.
  GetCRC(frame, n, frame[n], frame[n + 1]);
  return frame;
}
