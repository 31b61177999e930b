/*
 * Maps each console button to its request code, target control and builder, and turns the window's
 * contents into request text. BuildRequest first checks that a needed list has a selection, then
 * calls the row's build pointer. The builders all end in Request, which validates the station and
 * joins the hex fields; the CRC is not part of this text. Bad entries come back as a message in
 * CommandRequest. The input-type translation at the end serves both the write command here and the
 * decoding of replies.
 */
#include "protocol/commands.h"

#include <array>
#include <cmath>
#include <optional>

#include "protocol/entry.h"
#include "protocol/registers.h"
#include "protocol/restart_key.h"

namespace {

// X(n): the low byte of n as two upper-case hex digits (two's complement for negatives).
std::string X(int n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto b = static_cast<std::uint8_t>(n);
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

// A 16-bit register address or value as "hh ll".
std::string Word(int n) { return X(n / 256) + " " + X(n % 256); }

// ok keeps its default of false and requestText stays empty, so a refused command leaves nothing
// to send.
CommandRequest Refuse(std::string message) {
  CommandRequest r;
  r.message = std::move(message);
  return r;
}

CommandRequest Send(std::string text) {
  CommandRequest r;
  r.ok = true;
  r.requestText = std::move(text);
  return r;
}

// A number entry of the window and the frame caption that names it in messages.
struct Entry {
  // A pointer to member lets ReadWhole and ReadTenths serve whichever text entry they are given,
  // with the caption travelling alongside for the message.
  std::string CommandInputs::*field;
  const char* caption;
};
constexpr Entry kStation{&CommandInputs::Slaveaddr, "地址"};
constexpr Entry kNewStation{&CommandInputs::fhGPRSaddr, "站地址设置"};
// WriteTenths takes this and kErrorOutput as reference template arguments, so they must remain
// objects with static storage, not locals.
constexpr Entry kOffset{&CommandInputs::TM_User_revise, "偏移值"};
constexpr Entry kErrorOutput{&CommandInputs::ERRoutdata, "错误输出值"};

// An entry read as a number, or the message that refuses it.
struct Number {
  // Empty means refused, and message then says why; Request tests this before it uses the number.
  std::optional<int> value;
  std::string message;
};
// A whole number 0..65535 (a station address).
Number ReadWhole(const CommandInputs& in, const Entry& e) {
  // The range is tested while the value is still a double, so the cast to int cannot overflow. The
  // trunc comparison refuses entries such as 1.5.
  const auto v = ParseDecimal(in.*e.field);
  if (v && *v == std::trunc(*v) && *v >= 0 && *v <= 65535) return {static_cast<int>(*v), {}};
  return {std::nullopt, std::string(e.caption) + ": 请输入 0~65535 之间的整数"};
}

// The entry times ten, rounded half to even in double precision, as a signed 16-bit value.
Number ReadTenths(const CommandInputs& in, const Entry& e) {
  if (const auto v = ParseDecimal(in.*e.field)) {
    // Rounding comes before the range test: 3276.74 becomes 32767 and is accepted, while 3276.75
    // gives 32767.5, rounds to the even 32768 and is refused. Ties go to the even neighbour, so
    // 0.25 is sent as 2.
    const double t = RoundHalfEven(*v * 10.0);
    if (t >= -32768 && t <= 32767) return {static_cast<int>(t), {}};
  }
  return {std::nullopt, std::string(e.caption) + ": 请输入 -3276.8~3276.7 之间的数"};
}

// Request text "A fn rh rl hh ll": station A from Slaveaddr, then the register and its word.
// Slaveaddr is checked before the word's own entry, so messages come in the window's order.
CommandRequest Request(const CommandInputs& in, const char* function, int reg, const Number& word) {
  const Number station = ReadWhole(in, kStation);
  // word was already parsed by the caller, so only the order of these two tests decides which
  // message appears when both entries are bad.
  if (!station.value) return Refuse(station.message);
  if (!word.value) return Refuse(word.message);
  // The cast in the last field folds a negative word into 0..65535 before Word divides it. An
  // entry of -0.5 arrives as -5, becomes 65531 and is written "FF FB"; dividing -5 directly would
  // give a high byte of "00".
  return Send(X(*station.value) + " " + function + " " + Word(reg) + " " +
              Word(static_cast<std::uint16_t>(*word.value)));
}

// Wraps a word that needs no validation, so constants and list positions can go through Request
// like typed entries.
Number Fixed(int word) { return {word, {}}; }

// Register and count are template parameters so that each instantiation is a plain function whose
// address fits CommandRow::build. The count takes the word's place in the request, so the default
// of 1 ends the text with "00 01".
template <std::uint16_t Reg, std::uint16_t Count = 1>
CommandRequest Read(const CommandInputs& in) {
  return Request(in, "03", Reg, Fixed(Count));
}

// Per-channel registers lie at Base + c; c = -1 (nothing selected) is used as it stands.
template <std::uint16_t Base>
CommandRequest ReadChannel(const CommandInputs& in) {
  return Request(in, "03", Base + in.CHx, Fixed(1));
}

template <std::uint16_t Reg, int CommandInputs::*List>
CommandRequest WriteListPosition(const CommandInputs& in) {
  // A position of -1 would turn into 255 here. The rows using this builder name their list in
  // needs, so BuildRequest refuses that case beforehand.
  return Request(in, "06", Reg, Fixed(static_cast<std::uint8_t>(in.*List)));
}

CommandRequest WriteInputType(const CommandInputs& in) {
  // ListIndex_to_type leaves its output alone for a position outside the table, so code needs a
  // defined start value.
  std::uint8_t code = 0;
  ListIndex_to_type(static_cast<std::uint8_t>(in.IN_Type), code);
  return Request(in, "06", tmx::reg::InputType + in.CHx, Fixed(code));
}

template <std::uint16_t Base, const Entry& Value>
CommandRequest WriteTenths(const CommandInputs& in) {
  return Request(in, "06", Base + in.CHx, ReadTenths(in, Value));
}

// The request still goes to the station in Slaveaddr; the new address travels only as the
// register's word.
CommandRequest WriteStationAddress(const CommandInputs& in) {
  return Request(in, "06", tmx::reg::StationAddress, ReadWhole(in, kNewStation));
}

CommandRequest WriteRestart(const CommandInputs& in) {
  return Request(in, "06", tmx::reg::Restart, Fixed(kRestartKey));
}

namespace reg = tmx::reg;
namespace code = tmx::code;
constexpr const char* kTemps = "实时温度";

// Captions repeat, so the button name is the key. Channel n is read from offset n - 1: CH18 uses
// offset 17. Each write has code::Write, no target and Blank::None, whereas a read's code must
// match a row in the decode table for its reply to be shown. In a list write, needs has to name
// the same list that the builder reads.
constexpr std::array kCommands = std::to_array<CommandRow>({
    {"Command41", "CH1读取", kTemps, code::ChannelTemp(1), "PT_T1", Blank::Space, nullptr, &Read<reg::ChannelTemp + 0>},
    {"Command43", "CH2读取", kTemps, code::ChannelTemp(2), "PT_T2", Blank::Space, nullptr, &Read<reg::ChannelTemp + 1>},
    {"Command2", "CH3读取", kTemps, code::ChannelTemp(3), "PT_T3", Blank::Space, nullptr, &Read<reg::ChannelTemp + 2>},
    {"Command3", "CH4读取", kTemps, code::ChannelTemp(4), "PT_T4", Blank::Space, nullptr, &Read<reg::ChannelTemp + 3>},
    {"Command8", "CH5读取", kTemps, code::ChannelTemp(5), "PT_T5", Blank::Space, nullptr, &Read<reg::ChannelTemp + 4>},
    {"Command9", "CH6读取", kTemps, code::ChannelTemp(6), "PT_T6", Blank::Space, nullptr, &Read<reg::ChannelTemp + 5>},
    {"Command12", "CH7读取", kTemps, code::ChannelTemp(7), "PT_T7", Blank::Space, nullptr, &Read<reg::ChannelTemp + 6>},
    {"Command13", "CH8读取", kTemps, code::ChannelTemp(8), "PT_T8", Blank::Space, nullptr, &Read<reg::ChannelTemp + 7>},
    {"Command14", "CH9读取", kTemps, code::ChannelTemp(9), "PT_T9", Blank::Space, nullptr, &Read<reg::ChannelTemp + 8>},
    {"Command32", "CH10读取", kTemps, code::ChannelTemp(10), "PT_T10", Blank::Space, nullptr, &Read<reg::ChannelTemp + 9>},
    {"Command25", "CH11读取", kTemps, code::ChannelTemp(11), "PT_T11", Blank::Space, nullptr, &Read<reg::ChannelTemp + 10>},
    {"Command24", "CH12读取", kTemps, code::ChannelTemp(12), "PT_T12", Blank::Space, nullptr, &Read<reg::ChannelTemp + 11>},
    {"Command22", "CH13读取", kTemps, code::ChannelTemp(13), "PT_T13", Blank::Space, nullptr, &Read<reg::ChannelTemp + 12>},
    {"Command19", "CH14读取", kTemps, code::ChannelTemp(14), "PT_T14", Blank::Space, nullptr, &Read<reg::ChannelTemp + 13>},
    {"Command18", "CH15读取", kTemps, code::ChannelTemp(15), "PT_T15", Blank::Space, nullptr, &Read<reg::ChannelTemp + 14>},
    {"Command17", "CH16读取", kTemps, code::ChannelTemp(16), "PT_T16", Blank::Space, nullptr, &Read<reg::ChannelTemp + 15>},
    {"Command16", "CH17读取", kTemps, code::ChannelTemp(17), "PT_T17", Blank::Space, nullptr, &Read<reg::ChannelTemp + 16>},
    {"Command15", "CH18读取", kTemps, code::ChannelTemp(18), "PT_T18", Blank::Space, nullptr, &Read<reg::ChannelTemp + 17>},

    {"Command20", "读取", "站地址设置", code::StationAddress, "fhGPRSaddr", Blank::Space, nullptr, &Read<reg::StationAddress>},
    {"Command21", "设置", "站地址设置", code::Write, nullptr, Blank::None, nullptr, &WriteStationAddress},
    {"Command7", "读取", "波特率", code::BaudRate, "bt", Blank::Selection, nullptr, &Read<reg::BaudRate>},
    {"Command6", "设置", "波特率", code::Write, nullptr, Blank::None, "bt", &WriteListPosition<reg::BaudRate, &CommandInputs::bt>},
    {"Command65", "读取", "停止位", code::StopBits, "usart_stop", Blank::Selection, nullptr, &Read<reg::StopBits>},
    {"Command64", "设置", "停止位", code::Write, nullptr, Blank::None, "usart_stop", &WriteListPosition<reg::StopBits, &CommandInputs::usart_stop>},
    {"Command55", "读取", "校验", code::Parity, "usart_PS", Blank::Selection, nullptr, &Read<reg::Parity>},
    {"Command60", "设置", "校验", code::Write, nullptr, Blank::None, "usart_PS", &WriteListPosition<reg::Parity, &CommandInputs::usart_PS>},
    {"Command11", "读取", "偏移值", code::Offset, "TM_User_revise", Blank::Empty, nullptr, &ReadChannel<reg::Offset>},
    {"Command10", "设置", "偏移值", code::Write, nullptr, Blank::None, nullptr, &WriteTenths<reg::Offset, kOffset>},
    {"Command30", "读取", "输入类型", code::InputType, "IN_Type", Blank::Selection, nullptr, &ReadChannel<reg::InputType>},
    {"Command31", "设置", "输入类型", code::Write, nullptr, Blank::None, "IN_Type", &WriteInputType},
    {"Command28", "读取", "错误输出值", code::ErrorOutput, "ERRoutdata", Blank::Space, nullptr, &ReadChannel<reg::ErrorOutput>},
    {"Command27", "设置", "错误输出值", code::Write, nullptr, Blank::None, nullptr, &WriteTenths<reg::ErrorOutput, kErrorOutput>},
    {"Command29", "读取", "ID", code::HardwareId, "random_ID", Blank::Space, nullptr, &Read<reg::HardwareId>},
    {"Command37", "读取", "设备温度", code::DeviceTemp, "device_Temp", Blank::Space, nullptr, &Read<reg::DeviceTemp>},
    {"Command45", "读取全部", kTemps, code::AllTemps, "PT_T1", Blank::AllTemps, nullptr, &Read<reg::ChannelTemp, tmx::kChannels>},
    {"Command38", "重启模块", "", code::Write, nullptr, Blank::None, nullptr, &WriteRestart},
});

// The lists a write may need a selection in.
struct ListInput {
  std::string_view name;
  int CommandInputs::*position;
};
// These names must match the needs column of kCommands exactly, as they are compared as text.
constexpr std::array<ListInput, 4> kLists = {{
    {"bt", &CommandInputs::bt},
    {"usart_stop", &CommandInputs::usart_stop},
    {"usart_PS", &CommandInputs::usart_PS},
    {"IN_Type", &CommandInputs::IN_Type},
}};

bool HasSelection(const CommandInputs& in, std::string_view list) {
  for (const auto& l : kLists)
    if (l.name == list) return in.*l.position >= 0;
  // A name not found in kLists counts as selected, so a list newly used in needs has to be added
  // there for its check to take effect.
  return true;
}

}  // namespace

// The span views a constant with static storage, so it and pointers to its rows stay valid for the
// whole run.
std::span<const CommandRow> CommandTable() { return kCommands; }

// Compares names by content, case-sensitively. An unknown button gives nullptr, which callers must
// test before passing the row by reference to BuildRequest.
const CommandRow* FindCommand(std::string_view button) {
  for (const auto& row : kCommands)
    if (button == row.button) return &row;
  return nullptr;
}

CommandRequest BuildRequest(const CommandRow& row, const CommandInputs& in) {
  // This runs before any entry is parsed, so a missing selection is reported even if the station
  // address is also bad.
  if (row.needs && !HasSelection(in, row.needs)) {
    CommandRequest r = Refuse("请先选择\r\n");
    r.selectionMissing = true;
    return r;
  }
  return row.build(in);
}

void ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData) {
  if (intype < tmx::kInputTypeCodes.size()) outData = tmx::kInputTypeCodes[intype];
}

void type_to_ListIndex(std::uint8_t intype, std::uint8_t& outData) {
  // The scan does not stop at a match, so a code listed twice would yield its later position.
  // Callers set outData beforehand to choose the result for an unknown code; the reply decoder
  // starts it at 0, the first entry.
  for (std::size_t i = 0; i < tmx::kInputTypeCodes.size(); ++i)
    if (tmx::kInputTypeCodes[i] == intype) outData = static_cast<std::uint8_t>(i);
}
