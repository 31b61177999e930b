// Bad entries in every input box, pressed through the window against the simulator: each is
// refused with its box's message and nothing on the line, or goes out encoded exactly.
#include "live.h"

namespace {

struct Box {
  const char* name;
  const char* button;   // the command that reads it
  const char* message;  // its refusal
  const char* minusZero;   // request text for "-0"
  const char* leadingZeros;  // request text for a thousand zeros before "1"
};

const Box kBoxes[] = {
    {"Slaveaddr", "Command41", "地址: 请输入 0~65535 之间的整数", "00 03 00 28 00 01", "01 03 00 28 00 01"},
    {"fhGPRSaddr", "Command21", "站地址设置: 请输入 0~65535 之间的整数", "01 06 00 1E 00 00", "01 06 00 1E 00 01"},
    {"TM_User_revise", "Command10", "偏移值: 请输入 -3276.8~3276.7 之间的数", "01 06 02 F8 00 00", "01 06 02 F8 00 0A"},
    {"ERRoutdata", "Command27", "错误输出值: 请输入 -3276.8~3276.7 之间的数", "01 06 05 DC 00 00", "01 06 05 DC 00 0A"},
};

const QString kRefused[] = {
    "", "   ", "abc", "1e9", "0x10", QString(1000, '9'), QString::fromUtf8("１２"), "1,5",
};

class BadInputTest : public LiveTest {};

TEST_F(BadInputTest, EveryBoxRefusesOrEncodesExactly) {
  StartSim();
  OpenWindow();
  Select(*w, "CHx", 0);
  std::vector<std::string> sent;  // frames expected at the module, in order
  auto expectSent = [&](const char* text) {
    sent.push_back(GetHEXString(BuildFrame(text)));
    // The module cuts requests by silence: let it take this one before the next goes out.
    ASSERT_TRUE(WaitFor([&] { return FramesReceived().size() >= sent.size(); })) << text;
  };

  for (const Box& box : kBoxes) {
    SCOPED_TRACE(box.name);
    for (const QString& entry : kRefused) {
      SCOPED_TRACE(entry.left(20).toStdString());
      SetText(*w, box.name, entry);
      w->RequestType = 99;
      const QString monitor = w->MonitorText();
      messages.clear();
      Click(*w, box.button);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, QString::fromUtf8(box.message));
      EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
      EXPECT_EQ(w->RequestType, 99);
      EXPECT_EQ(w->MonitorText(), monitor);
    }
    messages.clear();
    SetText(*w, box.name, "-0");
    Click(*w, box.button);
    expectSent(box.minusZero);
    SetText(*w, box.name, QString(1000, '0') + "1");
    Click(*w, box.button);
    expectSent(box.leadingZeros);
    EXPECT_TRUE(messages.empty());
    SetText(*w, box.name, "1");
  }
  // Nothing but the accepted entries reached the line.
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(FramesReceived(), sent);
}

}  // namespace
