/*
 * Checks the path from a button to its request text: FindCommand picks the row, and BuildRequest
 * combines it with the window's entries or refuses them. Most cases start from the same valid
 * inputs and change just the entry under test, so a different result comes from that entry.
 * Further tests hold the table's rows to their reply codes and blanked controls, pass replies
 * through DecodeReply to see that both sides agree, and check the mapping between input type codes
 * and list positions.
 */
#include "protocol/commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "protocol/decode.h"

namespace {

// Station 1, CH1 selected, every list selected, every entry a valid number.
CommandInputs Filled() {
  // The expected texts below depend on these values: 300 is sent as 01 2C, bt 11 as 00 0B, 1.5 as
  // 15 tenths (00 0F) and -12.8 as -128 tenths (FF 80). CHx counts from zero, so 0 is CH1.
  // Changing one here changes the requests expected in several tests.
  CommandInputs in;
  in.Slaveaddr = "1";
  in.CHx = 0;
  in.fhGPRSaddr = "300";
  in.bt = 11;
  in.usart_stop = 2;
  in.usart_PS = 1;
  in.IN_Type = 1;
  in.TM_User_revise = "1.5";
  in.ERRoutdata = "-12.8";
  return in;
}

// Applies the edit to a fresh copy of the filled inputs, so no case affects the next. An unknown
// button is recorded as a failure and yields a default request, because a fatal assertion cannot
// be used in a function that returns a value.
CommandRequest Press(const char* button, const std::function<void(CommandInputs&)>& edit = {}) {
  CommandInputs in = Filled();
  if (edit) edit(in);
  const CommandRow* row = FindCommand(button);
  if (!row) {
    ADD_FAILURE() << "no row for " << button;
    return {};
  }
  return BuildRequest(*row, in);
}

// Every button's request with the filled inputs.
TEST(CommandTable, EveryButtonBuildsItsRequest) {
  // Each text is station, function (03 reads, 06 writes), register, then the register count for a
  // read or the value for a write. The single channel reads run from register 0x28 for CH1 to 0x39
  // for CH18, and Command45 reads all 0x12 = 18 of them at once.
  const struct {
    const char* button;
    const char* text;
  } cases[] = {
      {"Command41", "01 03 00 28 00 01"}, {"Command43", "01 03 00 29 00 01"}, {"Command2", "01 03 00 2A 00 01"},
      {"Command3", "01 03 00 2B 00 01"},  {"Command8", "01 03 00 2C 00 01"},  {"Command9", "01 03 00 2D 00 01"},
      {"Command12", "01 03 00 2E 00 01"}, {"Command13", "01 03 00 2F 00 01"}, {"Command14", "01 03 00 30 00 01"},
      {"Command32", "01 03 00 31 00 01"}, {"Command25", "01 03 00 32 00 01"}, {"Command24", "01 03 00 33 00 01"},
      {"Command22", "01 03 00 34 00 01"}, {"Command19", "01 03 00 35 00 01"}, {"Command18", "01 03 00 36 00 01"},
      {"Command17", "01 03 00 37 00 01"}, {"Command16", "01 03 00 38 00 01"}, {"Command15", "01 03 00 39 00 01"},
      {"Command20", "01 03 00 1E 00 01"}, {"Command21", "01 06 00 1E 01 2C"},
      {"Command7", "01 03 00 1F 00 01"},  {"Command6", "01 06 00 1F 00 0B"},
      {"Command65", "01 03 00 22 00 01"}, {"Command64", "01 06 00 22 00 02"},
      {"Command55", "01 03 00 23 00 01"}, {"Command60", "01 06 00 23 00 01"},
      {"Command11", "01 03 02 F8 00 01"}, {"Command10", "01 06 02 F8 00 0F"},
      {"Command30", "01 03 00 DC 00 01"}, {"Command31", "01 06 00 DC 00 01"},
      {"Command28", "01 03 05 DC 00 01"}, {"Command27", "01 06 05 DC FF 80"},
      {"Command29", "01 03 00 21 00 01"}, {"Command37", "01 03 00 20 00 01"},
      {"Command45", "01 03 00 28 00 12"}, {"Command38", "01 06 00 25 A5 5A"},
  };
  // A set, so a button listed twice counts once and cannot make up for a missing one in the size
  // comparison.
  std::set<std::string> seen;
  for (const auto& c : cases) {
    const CommandRequest r = Press(c.button);
    EXPECT_TRUE(r.ok) << c.button << ": " << r.message;
    EXPECT_EQ(r.requestText, c.text) << c.button;
    seen.insert(c.button);
  }
  EXPECT_EQ(CommandTable().size(), seen.size());  // one row per button, none left untested
  EXPECT_EQ(FindCommand("Command26"), nullptr);   // "Reset" sends nothing
}

TEST(CommandTable, ReadsLeaveDistinctCodesWritesLeaveZero) {
  std::set<std::int32_t> codes;
  for (const auto& row : CommandTable()) {
    // Blanking, code and target must agree: a read has all three, a write has none. A row with
    // only some of them fails here.
    const bool read = row.blank != Blank::None;
    EXPECT_EQ(read, row.code != 0) << row.button;
    EXPECT_EQ(read, row.target != nullptr) << row.button;
    if (read) {
      // The code is what DecodeReply is given to interpret a reply, so two reads sharing one could
      // not be told apart. insert reports false in second when the code was already there.
      EXPECT_TRUE(codes.insert(row.code).second) << row.button << " reuses code " << row.code;
    }
  }
}

// A reply to each read lands first in the control that the read blanked.
TEST(CommandTable, ReplyToEachReadFillsItsBlankedControl) {
  // Three header bytes and 18 channels of two bytes each; with the CRC added below the reply is 41
  // bytes long.
  Bytes allChannels(3 + 36, 0x00);
  allChannels[1] = 0x03;
  for (const auto& row : CommandTable()) {
    if (row.code == 0) continue;
    Bytes reply = row.blank == Blank::AllTemps ? allChannels : Bytes{0x01, 0x03, 0x02, 0x00, 0x01};
    // The room for the CRC must be made before GetCRC is called, as it writes through references
    // to the last two bytes and a later resize could invalidate them. The count leaves those two
    // bytes out of the sum: a short reply of 7 bytes is summed over 5.
    reply.resize(reply.size() + 2);
    GetCRC(reply, static_cast<std::int16_t>(reply.size() - 2), reply[reply.size() - 2], reply.back());
    const DecodeResult r = DecodeReply(row.code, reply);
    ASSERT_FALSE(r.updates.empty()) << row.button;
    // Only the first update is compared, which for the read of all channels is PT_T1, the target
    // its row names.
    EXPECT_EQ(r.updates.front().target, row.target) << row.button;
  }
}

// The codes do not simply follow the channel numbers: CH4 has 25 and CH5 has 27, with 26 belonging
// to the read of all channels, and CH9 has 31 while CH10 has 40. The needs column names the list
// that must have a selection before a write.
TEST(CommandTable, RowsCarryTheirBlankingAndNeeds) {
  const struct {
    const char* button;
    std::int32_t code;
    const char* target;
    Blank blank;
    const char* needs;
  } cases[] = {
      {"Command41", 22, "PT_T1", Blank::Space, nullptr},      {"Command3", 25, "PT_T4", Blank::Space, nullptr},
      {"Command8", 27, "PT_T5", Blank::Space, nullptr},       {"Command14", 31, "PT_T9", Blank::Space, nullptr},
      {"Command32", 40, "PT_T10", Blank::Space, nullptr},     {"Command15", 48, "PT_T18", Blank::Space, nullptr},
      {"Command45", 26, "PT_T1", Blank::AllTemps, nullptr},   {"Command11", 9, "TM_User_revise", Blank::Empty, nullptr},
      {"Command20", 13, "fhGPRSaddr", Blank::Space, nullptr}, {"Command28", 52, "ERRoutdata", Blank::Space, nullptr},
      {"Command7", 10, "bt", Blank::Selection, nullptr},      {"Command30", 7, "IN_Type", Blank::Selection, nullptr},
      {"Command65", 34, "usart_stop", Blank::Selection, nullptr},
      {"Command55", 35, "usart_PS", Blank::Selection, nullptr},
      {"Command29", 8, "random_ID", Blank::Space, nullptr},   {"Command37", 18, "device_Temp", Blank::Space, nullptr},
      {"Command6", 0, nullptr, Blank::None, "bt"},            {"Command64", 0, nullptr, Blank::None, "usart_stop"},
      {"Command60", 0, nullptr, Blank::None, "usart_PS"},     {"Command31", 0, nullptr, Blank::None, "IN_Type"},
      {"Command21", 0, nullptr, Blank::None, nullptr},        {"Command10", 0, nullptr, Blank::None, nullptr},
      {"Command27", 0, nullptr, Blank::None, nullptr},        {"Command38", 0, nullptr, Blank::None, nullptr},
  };
  for (const auto& c : cases) {
    const CommandRow* row = FindCommand(c.button);
    ASSERT_NE(row, nullptr) << c.button;
    EXPECT_EQ(row->code, c.code) << c.button;
    // Null is turned into empty text on both sides, so a write row's missing target matches the
    // nullptr in its case.
    EXPECT_STREQ(row->target ? row->target : "", c.target ? c.target : "") << c.button;
    EXPECT_EQ(row->blank, c.blank) << c.button;
    EXPECT_STREQ(row->needs ? row->needs : "", c.needs ? c.needs : "") << c.button;
  }
}

struct Case {
  const char* button;
  std::function<void(CommandInputs&)> edit;
  const char* text;
};

// Expectations rather than assertions, so one wrong text does not hide the cases after it.
void ExpectTexts(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const CommandRequest r = Press(c.button, c.edit);
    EXPECT_TRUE(r.ok) << c.button << " -> " << c.text << ": " << r.message;
    EXPECT_EQ(r.requestText, c.text) << c.button;
  }
}

// These build edits for Press. The lambdas keep the pointer and not a copy of the text, so pass
// string literals or text that outlives the case.
auto Station(const char* s) { return [s](CommandInputs& in) { in.Slaveaddr = s; }; }
auto Channel(int c) { return [c](CommandInputs& in) { in.CHx = c; }; }
auto Offset(const char* s) { return [s](CommandInputs& in) { in.TM_User_revise = s; }; }
auto ErrorOut(const char* s) { return [s](CommandInputs& in) { in.ERRoutdata = s; }; }
auto NewStation(const char* s) { return [s](CommandInputs& in) { in.fhGPRSaddr = s; }; }

// The entry may go up to 65535 but the frame has one byte for it, so the high byte is dropped: 300
// is 0x012C and goes out as 2C, and 256 goes out as 00. Surrounding blanks, a plus sign and a zero
// fraction such as "3.0" are accepted.
TEST(BuildRequest, StationByteIsTheLowByteOfSlaveaddr) {
  ExpectTexts({
      {"Command41", Station("0"), "00 03 00 28 00 01"},   {"Command41", Station("26"), "1A 03 00 28 00 01"},
      {"Command41", Station("255"), "FF 03 00 28 00 01"}, {"Command41", Station("256"), "00 03 00 28 00 01"},
      {"Command41", Station("300"), "2C 03 00 28 00 01"}, {"Command41", Station("65535"), "FF 03 00 28 00 01"},
      {"Command41", Station(" +7\t"), "07 03 00 28 00 01"}, {"Command41", Station("3.0"), "03 03 00 28 00 01"},
  });
  // Joins the two halves: the built text must also be valid input for BuildFrame, which adds the
  // CRC 04 02.
  EXPECT_EQ(GetHEXString(BuildFrame(Press("Command41").requestText)), "01 03 00 28 00 01 04 02");
}

// The register is a base plus the zero-based channel: 0x00DC for the input type, 0x02F8 for the
// offset and 0x05DC for the error output. For CH18 that adds 0x11, giving 0x00ED, 0x0309 and
// 0x05ED. CH9 shows that the sum carries into the high byte.
TEST(BuildRequest, PerChannelRegisters) {
  ExpectTexts({
      {"Command11", Channel(7), "01 03 02 FF 00 01"},  // CH8: last offset register below 0x0300
      {"Command11", Channel(8), "01 03 03 00 00 01"},  // CH9 crosses into 0x0300
      {"Command30", Channel(17), "01 03 00 ED 00 01"}, {"Command11", Channel(17), "01 03 03 09 00 01"},
      {"Command28", Channel(17), "01 03 05 ED 00 01"},
      // Nothing selected: c = -1 is used as it stands.
      {"Command30", Channel(-1), "01 03 00 DB 00 01"}, {"Command11", Channel(-1), "01 03 02 F7 00 01"},
      {"Command28", Channel(-1), "01 03 05 DB 00 01"}, {"Command10", Channel(-1), "01 06 02 F7 00 0F"},
      {"Command27", Channel(-1), "01 06 05 DB FF 80"},
      {"Command31", [](CommandInputs& in) { in.CHx = 1; }, "01 06 00 DD 00 01"},  // PT1000 on CH2
      {"Command31", [](CommandInputs& in) { in.IN_Type = 0; }, "01 06 00 DC 00 00"},
  });
}

// 1.25 is 12.5 tenths and goes to the even 12 (0C), while 1.75 is 17.5 and goes to 18 (12 in hex).
// Negative values are sent in two's complement, so -12 becomes FF F4. 3276.74 is 32767.4 tenths
// and still rounds to the largest value, 7F FF.
TEST(BuildRequest, TenthsRoundHalfToEven) {
  ExpectTexts({
      {"Command27", ErrorOut("1.25"), "01 06 05 DC 00 0C"}, {"Command27", ErrorOut("1.75"), "01 06 05 DC 00 12"},
      {"Command27", ErrorOut("-1.25"), "01 06 05 DC FF F4"}, {"Command27", ErrorOut("0.25"), "01 06 05 DC 00 02"},
      {"Command27", ErrorOut("12.7"), "01 06 05 DC 00 7F"}, {"Command27", ErrorOut("-12.8"), "01 06 05 DC FF 80"},
      {"Command27", ErrorOut("3276.7"), "01 06 05 DC 7F FF"}, {"Command27", ErrorOut("-3276.8"), "01 06 05 DC 80 00"},
      {"Command27", ErrorOut("3276.74"), "01 06 05 DC 7F FF"}, {"Command27", ErrorOut(".5"), "01 06 05 DC 00 05"},
      {"Command27", ErrorOut("0"), "01 06 05 DC 00 00"},
  });
}

// The station byte follows Slaveaddr for this write too, and -1.5 goes out as -15, FF F1.
TEST(BuildRequest, OffsetWriteGoesToTheAddressedStation) {
  ExpectTexts({
      {"Command10", Station("7"), "07 06 02 F8 00 0F"},
      {"Command10", [](CommandInputs& in) { in.Slaveaddr = "7"; in.TM_User_revise = "-1.5"; }, "07 06 02 F8 FF F1"},
  });
}

// Here the address is the value written, so all 16 bits are sent: 300 gives 01 2C, where the
// station byte would hold just 2C.
TEST(BuildRequest, NewStationAddress) {
  ExpectTexts({
      {"Command21", NewStation("300"), "01 06 00 1E 01 2C"}, {"Command21", NewStation("1"), "01 06 00 1E 00 01"},
      {"Command21", NewStation("0"), "01 06 00 1E 00 00"},   {"Command21", NewStation("65535"), "01 06 00 1E FF FF"},
  });
}

// The range is applied after rounding: 3276.75 is 32767.5 tenths, which rounds to the even 32768
// and no longer fits, although 3276.74 is accepted. Exponents and hex are refused even when their
// value would be in range, as with "1e2".
TEST(BuildRequest, RefusesEntriesThatAreNotNumbersInRange) {
  const char* station = "地址: 请输入 0~65535 之间的整数";
  const char* newStation = "站地址设置: 请输入 0~65535 之间的整数";
  const char* offset = "偏移值: 请输入 -3276.8~3276.7 之间的数";
  const char* errorOut = "错误输出值: 请输入 -3276.8~3276.7 之间的数";
  const struct {
    const char* button;
    std::function<void(CommandInputs&)> edit;
    const char* message;
  } cases[] = {
      {"Command41", Station(""), station},      {"Command41", Station(" "), station},
      {"Command41", Station("abc"), station},   {"Command41", Station("1.5"), station},
      {"Command41", Station("-1"), station},    {"Command41", Station("65536"), station},
      {"Command41", Station("1e2"), station},   {"Command41", Station("0x10"), station},
      {"Command38", Station("-"), station},     {"Command10", Station(""), station},
      {"Command21", NewStation(" "), newStation}, {"Command21", NewStation("1.5"), newStation},
      {"Command21", NewStation("65536"), newStation}, {"Command21", NewStation("-1"), newStation},
      {"Command10", Offset(""), offset},        {"Command10", Offset("1,5"), offset},
      {"Command10", Offset("3276.8"), offset},  {"Command10", Offset("3276.75"), offset},
      {"Command10", Offset("-3276.9"), offset}, {"Command10", Offset("inf"), offset},
      {"Command10", Offset("1.2.3"), offset},   {"Command10", Offset("."), offset},
      {"Command10", Offset("+-1.5"), offset},   {"Command41", Station("+-0"), station},
      {"Command27", ErrorOut(" "), errorOut},   {"Command27", ErrorOut("nan"), errorOut},
      // Slaveaddr comes before the value entry.
      {"Command27", [](CommandInputs& in) { in.Slaveaddr = "x"; in.ERRoutdata = "x"; }, station},
      {"Command21", [](CommandInputs& in) { in.Slaveaddr = "x"; in.fhGPRSaddr = "x"; }, station},
  };
  for (const auto& c : cases) {
    const CommandRequest r = Press(c.button, c.edit);
    EXPECT_FALSE(r.ok) << c.button << " sent " << r.requestText;
    // Tells a bad entry apart from a list without a selection, which is refused with a message of
    // its own.
    EXPECT_FALSE(r.selectionMissing) << c.button;
    EXPECT_EQ(r.message, c.message) << c.button;
    EXPECT_EQ(r.requestText, "") << c.button;
  }
}

TEST(BuildRequest, ListWriteWithoutSelectionAsksForOneFirst) {
  const struct {
    const char* button;
    // A pointer to member, so the one edit below can clear whichever list the case names.
    int CommandInputs::*list;
  } cases[] = {
      {"Command6", &CommandInputs::bt},
      {"Command64", &CommandInputs::usart_stop},
      {"Command60", &CommandInputs::usart_PS},
      {"Command31", &CommandInputs::IN_Type},
  };
  for (const auto& c : cases) {
    const CommandRequest r = Press(c.button, [&](CommandInputs& in) {
      in.*c.list = -1;
      in.Slaveaddr = "";  // not reached: the selection is asked for first
    });
    EXPECT_FALSE(r.ok) << c.button;
    EXPECT_TRUE(r.selectionMissing) << c.button;
    EXPECT_EQ(r.message, "请先选择\r\n") << c.button;
    EXPECT_EQ(r.requestText, "") << c.button;
  }
}

TEST(InputTypeMapping, BothWaysOverTheTableOnly) {
  // Indexed by list position: 0 and 1 are their own codes, then position 2 jumps to code 16 and
  // position 9 ends at 23.
  const std::uint8_t codes[] = {0, 1, 16, 17, 18, 19, 20, 21, 22, 23};
  for (std::uint8_t pos = 0; pos < 10; ++pos) {
    // 0xEE is neither a code nor a position in the table, so an output that was not written is
    // noticed.
    std::uint8_t code = 0xEE, back = 0xEE;
    ListIndex_to_type(pos, code);
    EXPECT_EQ(code, codes[pos]);
    type_to_ListIndex(code, back);
    EXPECT_EQ(back, pos);
  }
  // Both ends of the gap between 1 and 16, the first code past the table and the largest byte. An
  // unknown code must leave the caller's position as it was.
  for (std::uint8_t outside : {std::uint8_t{2}, std::uint8_t{15}, std::uint8_t{24}, std::uint8_t{255}}) {
    std::uint8_t pos = 0xEE;
    type_to_ListIndex(outside, pos);
    EXPECT_EQ(pos, 0xEE) << int(outside);
  }
  std::uint8_t code = 0xEE;
  // Position 10 is one past the last entry and must likewise leave the output alone.
  ListIndex_to_type(10, code);
  EXPECT_EQ(code, 0xEE);
}

}  // namespace
