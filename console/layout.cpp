/*
 * Describes the main window as data: a list of control rows is built on the first request and
 * handed out by reference from then on, and two helpers turn its twips into pixels. No widget is
 * created here. A row is tied to its frame only by the frame's name, so a renamed frame must be
 * renamed in its children's parent fields too. Row order matters, because a frame has to precede
 * the controls placed in it.
 */
#include "layout.h"

#include <cmath>

namespace layout {
namespace {

// Both rate lists, Combt and bt, take their items from here, so a position means the same rate in
// each: 5 is 9600. Keep the order, since a stored position would otherwise select another rate.
// Positions don't match the detector's BaudList, which leaves out 43000: 56000 is 9 here but 8
// there.
const QStringList kRates = {"300",   "600",   "1200",  "2400",  "4800",  "9600",
                            "19200", "38400", "43000", "56000", "57600", "115200"};

// Buttons of the channel rows in Frame20, channel 1 first.
const char* const kChannelButtons[18] = {"Command41", "Command43", "Command2",  "Command3",  "Command8",  "Command9",
                                         "Command12", "Command13", "Command14", "Command32", "Command25", "Command24",
                                         "Command22", "Command19", "Command18", "Command17", "Command16", "Command15"};

// One settings frame of the left column: its "设置" button, its input and its "读取" button.
struct SettingsFrame {
  // Rows are filled by position, not by field name, so a new member belongs at the end with a
  // default, as frameTip has.
  const char* frame;
  const char* caption;
  int top;
  Tint tint;
  Kind inputKind;
  const char* input;
  QString design;  // text of a text box
  // Choices of a list; empty for a text box.
  QStringList items;
  const char* inputTip;
  const char* setButton;
  const char* readButton;
  const char* frameTip = "";
};

// Appends four rows, the frame first because the other three name it as their parent. Positions
// inside the frame are relative to it, so only f.top differs between the frames of the column.
void AddSettingsFrame(std::vector<ControlSpec>& t, const SettingsFrame& f) {
  constexpr int kWidth = 3135, kHeight = 855, kRowTop = 360;
  const bool isText = f.inputKind == Kind::TextBox;
  // The input's right edge stays at 2055 whichever left edge is chosen, which keeps it clear of
  // the read button at 2160: 960 + 1095 and 1080 + 975 both give 2055.
  const int inputLeft = QString(f.input) == "fhGPRSaddr" ? 1080 : 960;
  t.push_back({.kind = Kind::Frame, .name = f.frame, .twips = {240, f.top, kWidth, kHeight}, .text = f.caption,
               .toolTip = f.frameTip, .tint = f.tint});
  t.push_back({.kind = Kind::Button, .name = f.setButton, .parent = f.frame, .twips = {120, kRowTop, 735, 375},
               .text = "设置"});
  t.push_back({.kind = f.inputKind, .name = f.input, .parent = f.frame,
               .twips = {inputLeft, kRowTop, 2055 - inputLeft, isText ? 375 : 330}, .text = f.design,
               .items = f.items, .toolTip = f.inputTip, .centred = isText});
  t.push_back({.kind = Kind::Button, .name = f.readButton, .parent = f.frame, .twips = {2160, kRowTop, 855, 375},
               .text = "读取"});
}

// The designated initialisers must follow the member order of ControlSpec, and a member left out
// keeps its default, such as 10.5 points, visible and no parent.
std::vector<ControlSpec> BuildTable() {
  std::vector<ControlSpec> t;
  t.push_back({.kind = Kind::Label, .name = "Label5", .twips = {240, 120, 7920, 615}, .text = "TMX1808调试软件",
               .pointSize = 27.75, .bold = true, .tint = Tint::Blue, .centred = true});

  // Port panel.
  t.push_back({.kind = Kind::Frame, .name = "StopBits", .twips = {240, 840, 3810, 1095}, .text = "通迅口",
               .pointSize = 9});
  // Has no items here, because the port list is made when the window loads.
  t.push_back({.kind = Kind::List, .name = "ComboPort", .parent = "StopBits", .twips = {120, 240, 975, 300},
               .pointSize = 9});
  t.push_back({.kind = Kind::List, .name = "Combt", .parent = "StopBits", .twips = {1200, 240, 1215, 330},
               .items = kRates, .toolTip = "不支持43000"});
  t.push_back({.kind = Kind::List, .name = "StopBit", .parent = "StopBits", .twips = {2520, 240, 1215, 330},
               .items = {"1", "2"}, .toolTip = "不支持1.5位"});
  t.push_back({.kind = Kind::List, .name = "Parity", .parent = "StopBits", .twips = {2520, 600, 1215, 330},
               .items = {"None", "Odd", "Even"}, .toolTip = "不支持43000"});
  t.push_back({.kind = Kind::Button, .name = "cmdClosePort", .parent = "StopBits", .twips = {480, 600, 555, 345},
               .text = "关闭", .pointSize = 9});
  t.push_back({.kind = Kind::Button, .name = "cmdOpenPort", .parent = "StopBits", .twips = {1440, 585, 585, 345},
               .text = "打开", .pointSize = 9});
  // Its left edge, 3840, lies past the frame's width of 3810, so showing it takes a wider frame as
  // well as the visible flag.
  t.push_back({.kind = Kind::Button, .name = "Command1", .parent = "StopBits", .twips = {3840, 225, 1335, 735},
               .text = "自动查找", .toolTip = "请先关闭串口", .visible = false});

  t.push_back({.kind = Kind::Frame, .name = "Frame4", .twips = {4200, 1080, 1575, 810}, .text = "通道选择",
               .tint = Tint::Highlight});
  QStringList channels;
  // The list position is the channel number less one: CH1 is at 0, CH18 at 17.
  for (int k = 1; k <= 18; ++k) channels << QString("CH%1").arg(k);
  t.push_back({.kind = Kind::List, .name = "CHx", .parent = "Frame4", .twips = {120, 360, 1215, 330},
               .items = channels, .toolTip = "蓝色项都需要先选定通道"});
  t.push_back({.kind = Kind::Frame, .name = "Frame15", .twips = {5880, 1080, 975, 810}, .text = "地址"});
  t.push_back({.kind = Kind::TextBox, .name = "Slaveaddr", .parent = "Frame15", .twips = {105, 315, 735, 375},
               .text = "0", .toolTip = "需要配置的设备的站地址,0为广播地址", .centred = true});
  t.push_back({.kind = Kind::Button, .name = "Command38", .twips = {6960, 1200, 1335, 615}, .text = "重启模块"});

  const QStringList none;
  // Each frame is 855 high and the tops are 960 or 1080 apart, which leaves a gap of at least 105
  // between neighbours.
  AddSettingsFrame(t, {"Frame5", "站地址设置", 2160, Tint::Normal, Kind::TextBox, "fhGPRSaddr", "1", none, "1~254",
                       "Command21", "Command20"});
  AddSettingsFrame(t, {"Frame7", "波特率", 3240, Tint::Normal, Kind::List, "bt", "", kRates,
                       "PC端不支持43000 56000", "Command6", "Command7"});
  AddSettingsFrame(t, {"Frame24", "停止位", 4320, Tint::Normal, Kind::List, "usart_stop", "", {"1.0", "1.5", "2.0"},
                       "PC端不支持1.5，可使用2.0停止位测试", "Command64", "Command65"});
  AddSettingsFrame(t, {"Frame23", "校验", 5400, Tint::Normal, Kind::List, "usart_PS", "", {"NONE", "ODD", "EVEN"},
                       "", "Command60", "Command55"});
  AddSettingsFrame(t, {"Frame1", "偏移值", 6480, Tint::Highlight, Kind::TextBox, "TM_User_revise", "1", none,
                       "-12.8~12.7", "Command10", "Command11"});
  AddSettingsFrame(t, {"Frame12", "输入类型", 7440, Tint::Highlight, Kind::List, "IN_Type", "", {"PT100", "PT1000"},
                       "", "Command31", "Command30"});
  AddSettingsFrame(t, {"Frame10", "错误输出值", 8400, Tint::Highlight, Kind::TextBox, "ERRoutdata", "0", none,
                       "设置值不应当在测量范围内的值", "Command27", "Command28", "(-12.8-12.7)"});
  // Sits level with the frame's caption and ends at 330, just above the row of controls that
  // starts at 360. It has to follow the call that adds Frame10.
  t.push_back({.kind = Kind::Button, .name = "Command26", .parent = "Frame10", .twips = {2160, 0, 780, 330},
               .text = "Reset", .pointSize = 9});

  // Live temperatures: channels 1-9 on the left half, 10-18 on the right, row r at 360 + 480 r.
  t.push_back({.kind = Kind::Frame, .name = "Frame20", .twips = {3600, 2160, 4935, 5175}, .text = "实时温度"});
  for (int k = 1; k <= 18; ++k) {
    const bool right = k > 9;
    // The remainder restarts the rows for the right half: channel 9 gets 360 + 480 * 8 = 4200,
    // channel 10 gets 360 again.
    const int top = 360 + 480 * ((k - 1) % 9);
    t.push_back({.kind = Kind::TextBox, .name = QString("PT_T%1").arg(k), .parent = "Frame20",
                 .twips = {right ? 2520 : 100, top, 1200, 405}, .text = "0", .toolTip = "实时温度",
                 .centred = true});
    // The button names follow no numeric pattern, so they come from the table by channel: k = 10
    // takes entry 9, Command32.
    t.push_back({.kind = Kind::Button, .name = kChannelButtons[k - 1], .parent = "Frame20",
                 .twips = {right ? 3855 : 1440, top, 975, 375}, .text = QString("CH%1读取").arg(k)});
  }
  // Starts below the last channel row, whose boxes end at 4200 + 405 = 4605.
  t.push_back({.kind = Kind::Button, .name = "Command45", .parent = "Frame20", .twips = {1800, 4680, 1335, 375},
               .text = "读取全部"});

  t.push_back({.kind = Kind::Frame, .name = "Frame11", .twips = {3600, 7440, 3375, 810}, .text = "ID"});
  t.push_back({.kind = Kind::TextBox, .name = "random_ID", .parent = "Frame11", .twips = {105, 315, 2175, 375},
               .toolTip = "硬件随机编号", .centred = true});
  t.push_back({.kind = Kind::Button, .name = "Command29", .parent = "Frame11", .twips = {2400, 315, 855, 375},
               .text = "读取"});
  // Hiding the frame hides its box and button too, so their own rows keep the visible default.
  t.push_back({.kind = Kind::Frame, .name = "Frame16", .twips = {3600, 8400, 3375, 795}, .text = "设备温度",
               .visible = false});
  t.push_back({.kind = Kind::TextBox, .name = "device_Temp", .parent = "Frame16", .twips = {105, 315, 2175, 375},
               .toolTip = "热电偶的冷端温度", .centred = true});
  t.push_back({.kind = Kind::Button, .name = "Command37", .parent = "Frame16", .twips = {2400, 315, 855, 375},
               .text = "读取"});

  t.push_back({.kind = Kind::Monitor, .name = "txtMonitor", .twips = {240, 9360, 8130, 1605},
               .text = "本软件不支持43000波特率\r\n", .pointSize = 9});
  // Overlaps the top edge of txtMonitor, which starts at 9360, so it comes after it: Qt stacks a
  // later sibling above an earlier one.
  t.push_back({.kind = Kind::Button, .name = "Command23", .twips = {7200, 9240, 825, 330}, .text = "CLR"});

  // Inert leftovers of the design, kept below the client area.
  t.push_back({.kind = Kind::Button, .name = "Command4", .twips = {240, 11400, 1095, 375}, .text = "停止",
               .visible = false});
  t.push_back({.kind = Kind::Button, .name = "Command5", .twips = {1560, 11400, 1095, 375}, .text = "Command5",
               .visible = false});

  // The interval stays 0, and a repeating QTimer started that way fires on every pass of the event
  // loop.
  t.push_back({.kind = Kind::Timer, .name = "timerPCComm"});
  // cAutoComm resets a timer lent to it to 300 ms from its own constant, so the two values must
  // change together if this timer is lent.
  t.push_back({.kind = Kind::Timer, .name = "Timer1", .interval = kReplyTimerMs});
  t.push_back({.kind = Kind::Timer, .name = "Timer2", .interval = 300});
  return t;
}

}  // namespace

// The list is built once, on the first call, and lives until the program ends, so references into
// it stay valid. Don't call this while globals are still being initialised, as kRates may not be
// filled yet.
const std::vector<ControlSpec>& Table() {
  static const std::vector<ControlSpec> table = BuildTable();
  return table;
}

// Dividing as double lets lround pick the nearest pixel: 100 twips are 6.67 and become 7, where
// integer division would give 6.
int TwipsToPx(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }

// Position and size are rounded separately, so for values that aren't multiples of 15 the right or
// bottom edge can differ by a pixel from that edge rounded directly.
QRect TwipsToPx(const QRect& twips) {
  return {TwipsToPx(twips.x()), TwipsToPx(twips.y()), TwipsToPx(twips.width()), TwipsToPx(twips.height())};
}

}  // namespace layout
