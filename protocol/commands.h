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
