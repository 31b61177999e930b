// Turns the bytes collected after a request into what the target controls show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec.h"

struct TargetUpdate {
  enum class Kind { Text, Selection };
  std::string target;  // control object name, e.g. "PT_T1", "bt"
  Kind kind = Kind::Text;
  std::string text;    // Kind::Text: what the box shows (UTF-8)
  int position = -1;   // Kind::Selection: list position, -1 = leave the list without selection
};

struct DecodeResult {
  bool accepted = false;              // passed the length and CRC checks: echo it to the monitor
  std::vector<TargetUpdate> updates;  // in the order they are to be applied
};

// requestType is the code of the last request sent (never -1 here: the window stands aside then).
// Accepted: 2 bytes or more whose CRC checks over the whole collection. Then nothing is shown
// for an exception reply, nor for a value whose positions do not all lie before the CRC, so
// its target stays as the read left it. Selection positions the list lacks come as -1; bt
// positions 8 and 9 come raw.
DecodeResult DecodeReply(std::int32_t requestType, const Bytes& reply);
