/*
 * Checks how DecodeReply turns a code and the bytes of a reply into an accepted flag and a list of
 * updates for named targets. Tests hold tables of Case rows; ExpectDecoded decodes each row and
 * compares both results, with Shown turning the updates into strings so that a mismatch can be
 * read. Reply bytes come from Hex, where the CRC is written out, or from Reply, which has
 * BuildFrame append it. The accepted flag and the updates are separate: a reply can pass the
 * checks and still show no value.
 */
#include "protocol/decode.h"

#include <gtest/gtest.h>

namespace {

// Updates written as "target=text" or "target#position", in order.
std::vector<std::string> Shown(const DecodeResult& r) {
  std::vector<std::string> out;
  // The sign between target and value keeps the two kinds apart: a text "1" and position 1 on the
  // same target do not compare equal.
  for (const auto& u : r.updates)
    out.push_back(u.target + (u.kind == TargetUpdate::Kind::Text ? "=" + u.text : "#" + std::to_string(u.position)));
  return out;
}

// Empty text gives empty bytes here, so the zero-length row below does not depend on how
// GetByteArrForHexString treats it.
Bytes Hex(std::string_view text) { return text.empty() ? Bytes{} : GetByteArrForHexString(text, " "); }

// A reply with its CRC appended, for values the worked examples do not cover.
Bytes Reply(std::string_view body) { return BuildFrame(body); }

struct Case {
  std::int32_t code;
  Bytes reply;
  bool accepted;
  std::vector<std::string> shown;
};

void ExpectDecoded(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const DecodeResult r = DecodeReply(c.code, c.reply);
    // The rows of a table share this line, so the message names the code and the bytes. EXPECT
    // lets the remaining rows run after a failure.
    EXPECT_EQ(r.accepted, c.accepted) << c.code << ": " << GetHEXString(c.reply);
    EXPECT_EQ(Shown(r), c.shown) << c.code << ": " << GetHEXString(c.reply);
  }
}

// The code decides how the same word is read. FF F1 is -15, so -1.5, for codes 22 and 52, but
// 65521 for code 8; code 13 keeps only the low byte, so 12 34 gives 0x34 = 52.
TEST(DecodeReply, SingleRegisterReadsByForm) {
  ExpectDecoded({
      // Temperature text.
      {22, Hex("01 03 02 00 EB F8 0B"), true, {"PT_T1=23.5"}},
      {22, Hex("01 03 02 F8 00 FB 84"), true, {"PT_T1=错误"}},
      {22, Hex("01 03 02 FF F1 38 30"), true, {"PT_T1=-1.5"}},
      {22, Hex("01 03 02 00 00 B8 44"), true, {"PT_T1=0.0"}},
      {25, Reply("01 03 02 00 05"), true, {"PT_T4=0.5"}},
      {27, Reply("01 03 02 FF FB"), true, {"PT_T5=-0.5"}},
      {31, Reply("01 03 02 7F FF"), true, {"PT_T9=3276.7"}},
      {40, Reply("01 03 02 80 00"), true, {"PT_T10=-3276.8"}},
      {48, Reply("01 03 02 00 64"), true, {"PT_T18=10.0"}},
      {18, Reply("01 03 02 01 2C"), true, {"device_Temp=30.0"}},
      // Tenths text: shortest form, no fault mark.
      {9, Hex("01 03 02 F8 00 FB 84"), true, {"TM_User_revise=-204.8"}},
      {9, Hex("01 03 02 00 00 B8 44"), true, {"TM_User_revise=0"}},
      {9, Hex("01 03 02 00 7F F9 A4"), true, {"TM_User_revise=12.7"}},
      {9, Reply("01 03 02 00 32"), true, {"TM_User_revise=5"}},
      {52, Reply("01 03 02 FF FB"), true, {"ERRoutdata=-0.5"}},
      {52, Hex("01 03 02 FF F1 38 30"), true, {"ERRoutdata=-1.5"}},
      // Whole numbers.
      {8, Hex("01 03 02 12 34 B5 33"), true, {"random_ID=4660"}},
      {8, Hex("01 03 02 FF F1 38 30"), true, {"random_ID=65521"}},
      {13, Hex("01 03 02 12 34 B5 33"), true, {"fhGPRSaddr=52"}},
  });
}

// Position -1 is still an update, unlike a reply without data, which gives none.
TEST(DecodeReply, ListPositionsOutsideTheListLeaveNoSelection) {
  ExpectDecoded({
      {10, Hex("01 03 02 00 05 78 47"), true, {"bt#5"}},
      {10, Hex("01 03 02 00 08 B9 82"), true, {"bt#8"}},  // raw: the window maps 8 and 9 to "9600"
      {10, Reply("01 03 02 00 09"), true, {"bt#9"}},
      {10, Reply("01 03 02 00 0B"), true, {"bt#11"}},
      {10, Hex("01 03 02 00 0C B8 41"), true, {"bt#-1"}},
      {34, Reply("01 03 02 00 02"), true, {"usart_stop#2"}},
      {34, Reply("01 03 02 00 03"), true, {"usart_stop#-1"}},
      {35, Reply("01 03 02 00 01"), true, {"usart_PS#1"}},
      {35, Reply("01 03 02 00 03"), true, {"usart_PS#-1"}},
      {7, Hex("01 03 02 00 01 79 84"), true, {"IN_Type#1"}},
      {7, Hex("01 03 02 00 00 B8 44"), true, {"IN_Type#0"}},
      {7, Hex("01 03 02 00 05 78 47"), true, {"IN_Type#0"}},   // code not in the table: first entry
      {7, Hex("01 03 02 00 11 78 48"), true, {"IN_Type#-1"}},  // code 17 is position 3, which the list lacks
  });
}

TEST(DecodeReply, AllChannelsEachFromTheirOwnPositions) {
  std::string body = "01 03 24";
  std::vector<std::string> shown;
  for (int k = 1; k <= 18; ++k) {
    // Different values make a swapped or shifted channel visible. CH18 holds the fault mark, word
    // F8 00.
    const int v = k == 18 ? -2048 : k * 100 + k;  // CH10 at positions 21/22 is 1010 -> "101.0"
    char word[8];
    std::snprintf(word, sizeof word, " %02X %02X", (v >> 8) & 0xFF, v & 0xFF);
    body += word;
    shown.push_back("PT_T" + std::to_string(k) + "=" + (k == 18 ? "错误" : std::to_string(v / 10) + "." + std::to_string(v % 10)));
  }
  const Bytes full = Reply(body);
  // 3 header bytes, 0x24 = 36 data bytes and 2 CRC bytes.
  ASSERT_EQ(full.size(), 41u);
  EXPECT_EQ(Shown(DecodeReply(26, full))[9], "PT_T10=101.0");
  ExpectDecoded({{26, full, true, shown}});
}

// Only values whose every position lies in the reply's data are shown; CRC bytes are never data.
TEST(DecodeReply, ShortAndExceptionRepliesShowNoValue) {
  // In the second row the count byte says 4 but only three data bytes follow.
  ExpectDecoded({
      {26, Reply("01 03 06 00 EB 00 0A FF F1"), true, {"PT_T1=23.5", "PT_T2=1.0", "PT_T3=-1.5"}},
      {26, Reply("01 03 04 00 EB 00"), true, {"PT_T1=23.5"}},  // CH2 lacks its low byte
      {26, Hex("01 83 02 C0 F1"), true, {}},
      {22, Hex("01 83 02 C0 F1"), true, {}},
      {7, Hex("01 83 02 C0 F1"), true, {}},
      {22, Reply("01 03 02 00"), true, {}},
      {8, Reply("01 03 02 12"), true, {}},
      {7, Reply("01 03 00"), true, {}},  // no input type: the list stays without selection
      {10, Reply("01 03"), true, {}},
      {22, Hex("01 7E 80"), true, {}},
  });
}

// The wrong CRC has to be written with Hex, as Reply appends the one BuildFrame works out.
TEST(DecodeReply, DropsWhatFailsTheChecks) {
  const Bytes one = Hex("01 03 02 00 EB F8 0B");
  Bytes two = one;
  two.insert(two.end(), one.begin(), one.end());
  ExpectDecoded({
      {22, Hex("01 03 02 00 EB F8 0C"), false, {}},
      {22, Hex("01 03"), false, {}},
      {22, Hex("01"), false, {}},
      {22, Hex(""), false, {}},
      {22, two, false, {}},  // two replies collected together are checked as one
      {22, Bytes(40000, 0x00), false, {}},
  });
}

// The first two rows reuse the bytes that give 23.5 under code 22.
TEST(DecodeReply, CodesWithoutADecodingOnlyEcho) {
  ExpectDecoded({
      {0, Hex("01 03 02 00 EB F8 0B"), true, {}},
      {32, Hex("01 03 02 00 EB F8 0B"), true, {}},
      {0, Reply("01 06 00 1E 01 2C"), true, {}},
  });
}

}  // namespace
