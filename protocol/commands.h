// The module's command set: one row per console button, and the request text each builds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// How a read prepares its target control before sending.
enum class Blank {
  None,       // writes and the restart
  Space,      // text box gets " "
  Empty,      // text box gets ""
  Selection,  // list loses its selection
  AllTemps,   // PT_T1 .. PT_T18, in that order, each get " "
};

struct CommandRow;

// What the window's controls hold when a button is pressed (texts UTF-8, list positions -1 = none).
struct CommandInputs {
  std::string Slaveaddr;
  int CHx = -1;
  std::string fhGPRSaddr;
  int bt = -1;
  int usart_stop = -1;
  int usart_PS = -1;
  int IN_Type = -1;
  std::string TM_User_revise;
  std::string ERRoutdata;
};

// Result of pressing a button. When `ok` is false the window shows `message`
// (with no icon when `selectionMissing`) and changes nothing; otherwise it sets
// RequestType to the row's code, blanks the row's target and sends `requestText`.
//
// Messages, checked in this order (a command checks only the entries it uses):
//   "请先选择\r\n"                         a list write while the list has no selection
//   "地址: 请输入 0~65535 之间的整数"          Slaveaddr (every command)
//   "站地址设置: 请输入 0~65535 之间的整数"    fhGPRSaddr (station address write)
//   "偏移值: 请输入 -3276.8~3276.7 之间的数"   TM_User_revise (offset write)
//   "错误输出值: 请输入 -3276.8~3276.7 之间的数" ERRoutdata (error output write)
// An entry is refused when empty or blank, not a decimal number with a point, not whole
// where a whole number is asked for, or out of the range named (tenths after rounding).
struct CommandRequest {
  bool ok = false;
  bool selectionMissing = false;
  std::string message;
  std::string requestText;
};

struct CommandRow {
  const char* button;   // object name of the button, e.g. "Command41"
  const char* caption;  // button caption
  const char* frame;    // caption of the frame holding it; "" when on the window itself
  std::int32_t code;    // RequestType the command leaves (0 for writes)
  const char* target;   // control blanked by a read; nullptr when none (AllTemps: "PT_T1")
  Blank blank;
  const char* needs;    // list that must have a selection, or nullptr
  CommandRequest (*build)(const CommandInputs&);
};

std::span<const CommandRow> CommandTable();
const CommandRow* FindCommand(std::string_view button);
CommandRequest BuildRequest(const CommandRow& row, const CommandInputs& in);

// Input-type list position <-> module code; outData is left as it was for values not in the table.
void ListIndex_to_type(std::uint8_t intype, std::uint8_t& outData);
void type_to_ListIndex(std::uint8_t intype, std::uint8_t& outData);
