/*
 * Pins the frame codec to fixed byte sequences: the CRC and its check, the hex text in both
 * directions, and BuildFrame, which turns request text into bytes with the CRC appended. Frames
 * from BuildFrame are compared through GetHEXString and CheckCRC, so a failure in those shows up
 * there too.
 */
#include "protocol/codec.h"

#include <gtest/gtest.h>

namespace {

Bytes Ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct CrcCase {
  Bytes data;
  std::int16_t nums;
  std::uint8_t lo, hi;
};

TEST(GetCRC, MatchesCrc16Modbus) {
  const CrcCase cases[] = {
      {Ascii("123456789"), 9, 0x37, 0x4B},  // published check value 0x4B37
      {{}, 0, 0xFF, 0xFF},
      {{0x01}, -1, 0xFF, 0xFF},
      {{0x01}, 1, 0x7E, 0x80},
      {{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0xAA}, 6, 0x04, 0x02},  // bytes past Nums ignored
  };
  for (const auto& c : cases) {
    // Both start at zero, so the cases with a count of 0 or -1 prove that FF FF, the CRC's
    // starting value, is really written.
    std::uint8_t lo = 0, hi = 0;
    GetCRC(c.data, c.nums, lo, hi);
    EXPECT_EQ(lo, c.lo) << GetHEXString(c.data) << " / " << c.nums;
    EXPECT_EQ(hi, c.hi) << GetHEXString(c.data) << " / " << c.nums;
  }
}

TEST(CheckCRC, LooksAtTheFirstNumsBytesOnly) {
  // The shortest frame that passes: one data byte and its two CRC bytes. Counts 0 to 2 leave no
  // room for that and are refused.
  const Bytes one{0x01, 0x7E, 0x80};
  const Bytes frame{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};
  const Bytes swapped{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x02, 0x04};
  // With a count of 9 the last two bytes, 02 55, are taken as the CRC, so the extra byte spoils a
  // frame that passes with 8.
  Bytes trailing = frame;
  trailing.push_back(0x55);
  const struct {
    const Bytes& data;
    std::int16_t nums;
    bool ok;
  } cases[] = {
      {one, 0, false}, {one, 1, false}, {one, 2, false}, {one, 3, true},
      {frame, 8, true}, {swapped, 8, false}, {trailing, 8, true}, {trailing, 9, false},
      {frame, 9, false},  // a count past the array is refused, not read beyond
  };
  for (const auto& c : cases) EXPECT_EQ(CheckCRC(c.data, c.nums), c.ok) << GetHEXString(c.data) << " / " << c.nums;
}

TEST(GetHEXString, UpperCasePairsJoinedBySpaces) {
  EXPECT_EQ(GetHEXString({}), "");
  EXPECT_EQ(GetHEXString({0x0A}), "0A");
  EXPECT_EQ(GetHEXString({0x00, 0xFF, 0x1a, 0xc3}), "00 FF 1A C3");
}

TEST(GetByteArrForHexString, ReadsHexPartsInEitherCase) {
  EXPECT_EQ(GetByteArrForHexString("  01 03 00 2c  ", " "), (Bytes{0x01, 0x03, 0x00, 0x2C}));
  EXPECT_EQ(GetByteArrForHexString("ab Cd EF", " "), (Bytes{0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(GetByteArrForHexString("7", " "), (Bytes{0x07}));
  EXPECT_EQ(GetByteArrForHexString("01, 02", ", "), (Bytes{0x01, 0x02}));
}

TEST(GetByteArrForHexString, RejectsMalformedText) {
  // Two blanks in a row enclose an empty part, "100" has three digits, and a tab is not the
  // separator, so "01\t03" is one bad part.
  for (const char* text : {"", "   ", "01  03", "01 0G", "01 100", "01 -1", "01\t03", "01 03 ,"})
    EXPECT_THROW(GetByteArrForHexString(text, " "), FrameTextError) << '"' << text << '"';
}

TEST(BuildFrame, AppendsCrcLowByteFirst) {
  const struct {
    const char* text;
    const char* frame;
  } cases[] = {
      {"01 03 00 28 00 01", "01 03 00 28 00 01 04 02"},
      {"01 03 00 2c 00 01", "01 03 00 2C 00 01 45 C3"},
      {"01 03 00 28 00 12", "01 03 00 28 00 12 45 CF"},
  };
  for (const auto& c : cases) {
    const Bytes frame = BuildFrame(c.text);
    EXPECT_EQ(GetHEXString(frame), c.frame);
    EXPECT_TRUE(CheckCRC(frame, static_cast<std::int16_t>(frame.size())));
  }
  EXPECT_THROW(BuildFrame("01 03 zz"), FrameTextError);
}

}  // namespace
