// Reply decoding: any request code with any collected bytes. Besides crashes and sanitizer
// reports it checks that a value is shown only when the module sent it: the reply passed its
// CRC over its full length, is not an exception reply, answers a read command, and every value
// comes from register bytes that lie before the CRC and reads back as those bytes.
// Input: the request code as 4 bytes, little-endian, then the collected bytes.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/commands.h"
#include "protocol/decode.h"
#include "protocol/registers.h"
#include "require.h"

namespace {

struct Number {
  long tenths = 0;
  bool point = false;  // written with one decimal
};

// "-?D+(.D)?" with no leading zero and no "-0", read as tenths; nothing when malformed.
std::optional<Number> ParseNumber(std::string_view s) {
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  const auto dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  if (whole.empty() || whole.size() > 6 || (whole.size() > 1 && whole.front() == '0')) return std::nullopt;
  Number n;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    n.tenths = n.tenths * 10 + (c - '0');
  }
  n.tenths *= 10;
  if (dot != std::string_view::npos) {
    const std::string_view frac = s.substr(dot + 1);
    if (frac.size() != 1 || frac[0] < '0' || frac[0] > '9') return std::nullopt;
    n.tenths += frac[0] - '0';
    n.point = true;
  }
  if (negative) {
    if (n.tenths == 0) return std::nullopt;
    n.tenths = -n.tenths;
  }
  return n;
}

std::int16_t Word(const Bytes& r, std::size_t high) { return static_cast<std::int16_t>(r[high] << 8 | r[high + 1]); }

// Temperature text: "错误" for the fault value, else tenths with exactly one decimal.
void CheckTemperature(const std::string& text, std::int16_t v) {
  if (v == tmx::kTemperatureFault) return Require(text == "错误", "the fault value shows 错误");
  const auto n = ParseNumber(text);
  Require(n && n->point && n->tenths == v, "temperature text reads back as the sent value");
}

// Tenths text: shortest form, no fault word.
void CheckTenths(const std::string& text, std::int16_t v) {
  const auto n = ParseNumber(text);
  Require(n && n->tenths == v, "tenths text reads back as the sent value");
  Require(n->point == (v % 10 != 0), "tenths text has a decimal exactly when it needs one");
}

void CheckWhole(const std::string& text, long v) {
  const auto n = ParseNumber(text);
  Require(n && !n->point && n->tenths == v * 10, "whole number text reads back as the sent value");
}

int ListPosition(int value, int size) { return value < size ? value : -1; }

int InputTypePosition(std::uint8_t moduleCode) {
  int position = 0;  // a code outside the table selects the first entry
  for (std::size_t i = 0; i < tmx::kInputTypeCodes.size(); ++i)
    if (tmx::kInputTypeCodes[i] == moduleCode) position = static_cast<int>(i);
  return ListPosition(position, 2);
}

const CommandRow* ReadCommand(std::int32_t code) {
  if (code == tmx::code::Write) return nullptr;
  for (const auto& row : CommandTable())
    if (row.code == code) return &row;
  return nullptr;
}

// One value of a single-register reply, in the form its target shows.
void CheckSingle(const TargetUpdate& u, const Bytes& r) {
  using K = TargetUpdate::Kind;
  const std::string& t = u.target;
  const bool text = u.kind == K::Text;
  if (t.starts_with("PT_T") || t == "device_Temp") {
    Require(text, "a temperature is text");
    CheckTemperature(u.text, Word(r, 3));
  } else if (t == "TM_User_revise" || t == "ERRoutdata") {
    Require(text, "a tenths value is text");
    CheckTenths(u.text, Word(r, 3));
  } else if (t == "random_ID") {
    Require(text, "the ID is text");
    CheckWhole(u.text, r[3] * 256 + r[4]);
  } else if (t == "fhGPRSaddr") {
    Require(text, "the station address is text");
    CheckWhole(u.text, r[4]);
  } else if (t == "IN_Type") {
    Require(!text && u.position == InputTypePosition(r[4]), "input type selects the code's list position");
  } else if (t == "bt") {
    Require(!text && u.position == ListPosition(r[4], 12), "baud rate selects a position of its list");
  } else if (t == "usart_stop" || t == "usart_PS") {
    Require(!text && u.position == ListPosition(r[4], 3), "stop bits and parity select a position of their list");
  } else {
    Require(false, "an update names a known target");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t raw = 0;
  for (int i = 3; i >= 0; --i) raw = raw << 8 | data[i];
  const auto requestType = static_cast<std::int32_t>(raw);
  const Bytes reply(data + 4, data + size);
  const std::size_t n = reply.size();

  const DecodeResult result = DecodeReply(requestType, reply);

  const bool crcOk = n >= 3 && n <= 32767 && CheckCRC(reply, static_cast<std::int16_t>(n));
  Require(result.accepted == crcOk, "accepted exactly when the CRC checks over the full length");
  const CommandRow* read = ReadCommand(requestType);
  if (!crcOk || (reply[1] & 0x80) || !read) {
    Require(result.updates.empty(), "no update without a checked, non-exception reply to a read");
    return 0;
  }

  // A value is shown only from positions before the CRC, which starts at n - 2.
  if (read->blank == Blank::AllTemps) {
    const std::size_t channels = n >= 5 ? std::min<std::size_t>(tmx::kChannels, (n - 5) / 2) : 0;
    Require(result.updates.size() == channels, "all-channel read shows every channel that was sent");
    for (std::size_t i = 0; i < channels; ++i) {
      const TargetUpdate& u = result.updates[i];
      Require(u.kind == TargetUpdate::Kind::Text && u.target == "PT_T" + std::to_string(i + 1),
              "all-channel read fills PT_T1 .. PT_T18 in order");
      CheckTemperature(u.text, Word(reply, 2 * i + 3));
    }
    return 0;
  }
  Require(result.updates.size() == (n >= 7 ? 1u : 0u), "a single-register read shows one value once it is sent");
  for (const TargetUpdate& u : result.updates) {
    Require(u.target == read->target, "the value goes to the control the read blanked");
    CheckSingle(u, reply);
  }
  return 0;
}
