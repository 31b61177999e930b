#include "protocol/decode.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <optional>

#include "protocol/commands.h"
#include "protocol/registers.h"

namespace {

enum class Form {
  Temperature,  // signed tenths at 3/4, "0.0" or "错误"
  Tenths,       // signed tenths at 3/4, shortest form
  Unsigned,     // 3 * 256 + 4, whole number
  LowByte,      // 4 alone, whole number
  ListPosition, // 4 as a position of a list of `size` entries
  InputType,    // 4 as a module input-type code
  AllTemps,     // channel k at 2k + 1 / 2k + 2, into PT_T1 .. PT_T18
};

struct DecodeRow {
  std::int32_t code;
  const char* target;
  Form form;
  int size = 0;  // ListPosition, InputType: how many entries the list has
};

namespace code = tmx::code;

constexpr std::array kDecodes = std::to_array<DecodeRow>({
    {code::InputType, "IN_Type", Form::InputType, 2},
    {code::HardwareId, "random_ID", Form::Unsigned},
    {code::Offset, "TM_User_revise", Form::Tenths},
    {code::BaudRate, "bt", Form::ListPosition, 12},
    {code::StationAddress, "fhGPRSaddr", Form::LowByte},
    {code::DeviceTemp, "device_Temp", Form::Temperature},
    {code::ChannelTemp(1), "PT_T1", Form::Temperature},
    {code::ChannelTemp(2), "PT_T2", Form::Temperature},
    {code::ChannelTemp(3), "PT_T3", Form::Temperature},
    {code::ChannelTemp(4), "PT_T4", Form::Temperature},
    {code::AllTemps, "PT_T1", Form::AllTemps},
    {code::ChannelTemp(5), "PT_T5", Form::Temperature},
    {code::ChannelTemp(6), "PT_T6", Form::Temperature},
    {code::ChannelTemp(7), "PT_T7", Form::Temperature},
    {code::ChannelTemp(8), "PT_T8", Form::Temperature},
    {code::ChannelTemp(9), "PT_T9", Form::Temperature},
    {code::StopBits, "usart_stop", Form::ListPosition, 3},
    {code::Parity, "usart_PS", Form::ListPosition, 3},
    {code::ChannelTemp(10), "PT_T10", Form::Temperature},
    {code::ChannelTemp(11), "PT_T11", Form::Temperature},
    {code::ChannelTemp(12), "PT_T12", Form::Temperature},
    {code::ChannelTemp(13), "PT_T13", Form::Temperature},
    {code::ChannelTemp(14), "PT_T14", Form::Temperature},
    {code::ChannelTemp(15), "PT_T15", Form::Temperature},
    {code::ChannelTemp(16), "PT_T16", Form::Temperature},
    {code::ChannelTemp(17), "PT_T17", Form::Temperature},
    {code::ChannelTemp(18), "PT_T18", Form::Temperature},
    {code::ErrorOutput, "ERRoutdata", Form::Tenths},
});

// Register bytes of a reply: everything before its two CRC bytes. A value whose
// positions are not all in there is not shown, so CRC bytes never pass for data.
class Payload {
 public:
  explicit Payload(const Bytes& reply) : reply_(reply), end_(reply.size() - 2) {}
  std::optional<std::uint8_t> Byte(std::size_t pos) const {
    if (pos >= end_) return std::nullopt;
    return reply_[pos];
  }
  std::optional<std::uint16_t> Word(std::size_t high) const {
    const auto h = Byte(high), l = Byte(high + 1);
    if (!h || !l) return std::nullopt;
    return static_cast<std::uint16_t>(*h << 8 | *l);
  }

 private:
  const Bytes& reply_;
  std::size_t end_;
};

// Tenths as "<int>.<digit>" without floating point, so no locale reaches the text.
std::string TenthsWithDecimal(int v) {
  const int a = std::abs(v);
  return (v < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

std::string TemperatureText(std::int16_t v) {
  if (v == tmx::kTemperatureFault) return "错误";
  return TenthsWithDecimal(v);
}

std::string TenthsText(std::int16_t v) {
  return v % 10 == 0 ? std::to_string(v / 10) : TenthsWithDecimal(v);
}

TargetUpdate Text(std::string target, std::string text) {
  return {std::move(target), TargetUpdate::Kind::Text, std::move(text), -1};
}

TargetUpdate Selection(std::string target, int position, int size) {
  return {std::move(target), TargetUpdate::Kind::Selection, {}, position < size ? position : -1};
}

void Decode(const DecodeRow& row, const Payload& p, std::vector<TargetUpdate>& out) {
  switch (row.form) {
    case Form::Temperature:
      if (const auto w = p.Word(3)) out.push_back(Text(row.target, TemperatureText(static_cast<std::int16_t>(*w))));
      break;
    case Form::Tenths:
      if (const auto w = p.Word(3)) out.push_back(Text(row.target, TenthsText(static_cast<std::int16_t>(*w))));
      break;
    case Form::Unsigned:
      if (const auto w = p.Word(3)) out.push_back(Text(row.target, std::to_string(*w)));
      break;
    case Form::LowByte:
      if (const auto b = p.Byte(4)) out.push_back(Text(row.target, std::to_string(*b)));
      break;
    case Form::ListPosition:
      if (const auto b = p.Byte(4)) out.push_back(Selection(row.target, *b, row.size));
      break;
    case Form::InputType:
      if (const auto b = p.Byte(4)) {
        std::uint8_t position = 0;  // a code outside the table selects the first entry
        type_to_ListIndex(*b, position);
        out.push_back(Selection(row.target, position, row.size));
      }
      break;
    case Form::AllTemps:
      for (int k = 1; k <= tmx::kChannels; ++k)
        if (const auto w = p.Word(2 * k + 1))
          out.push_back(Text("PT_T" + std::to_string(k), TemperatureText(static_cast<std::int16_t>(*w))));
      break;
  }
}

}  // namespace

DecodeResult DecodeReply(std::int32_t requestType, const Bytes& reply) {
  DecodeResult result;
  // The CRC count is 16-bit: a longer collection cannot be checked and is dropped like a bad CRC.
  if (reply.size() < 2 || reply.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) ||
      !CheckCRC(reply, static_cast<std::int16_t>(reply.size())))
    return result;
  result.accepted = true;

  // A Modbus exception reply (function code with its top bit set) carries no register values.
  if (reply[1] & 0x80) return result;

  for (const auto& row : kDecodes)
    if (row.code == requestType) Decode(row, Payload(reply), result.updates);
  return result;
}
