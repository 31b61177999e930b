// Every command button over a real pseudo-terminal, read at the far end; and the messages
// of a closed port, a missing selection and an entry that is not a number.
#include <QPlainTextEdit>
#include <QTextCursor>

#include "fixture.h"

namespace {

// What a click leaves in its target control. A read wipes the old value before an answer arrives:
// a text box to one space or to empty text, a list to no selection, or all 18 temperature boxes to
// one space. The writes in the table use Nothing.
enum class Blanked { Nothing, Space, Empty, Selection, AllTemps };

// One click, the bytes it must send and the state it must leave in the window. Writes have code 0
// and no target. Command45 has no single target either, because it blanks PT_T1 to PT_T18.
struct CommandCase {
  const char* button;
  const char* request;  // without CRC
  std::int32_t code;
  const char* target;
  Blanked blanked;
};

// Inputs: station 1, CH2 selected, new station 300, bt "115200", stop bits "2.0", parity "ODD",
// "PT1000", offset 1.5, error output -12.8.
const CommandCase kCases[] = {
    {"Command41", "01 03 00 28 00 01", 22, "PT_T1", Blanked::Space},
    {"Command43", "01 03 00 29 00 01", 23, "PT_T2", Blanked::Space},
    {"Command2", "01 03 00 2A 00 01", 24, "PT_T3", Blanked::Space},
    {"Command3", "01 03 00 2B 00 01", 25, "PT_T4", Blanked::Space},
    {"Command8", "01 03 00 2C 00 01", 27, "PT_T5", Blanked::Space},
    {"Command9", "01 03 00 2D 00 01", 28, "PT_T6", Blanked::Space},
    {"Command12", "01 03 00 2E 00 01", 29, "PT_T7", Blanked::Space},
    {"Command13", "01 03 00 2F 00 01", 30, "PT_T8", Blanked::Space},
    {"Command14", "01 03 00 30 00 01", 31, "PT_T9", Blanked::Space},
    {"Command32", "01 03 00 31 00 01", 40, "PT_T10", Blanked::Space},
    {"Command25", "01 03 00 32 00 01", 41, "PT_T11", Blanked::Space},
    {"Command24", "01 03 00 33 00 01", 42, "PT_T12", Blanked::Space},
    {"Command22", "01 03 00 34 00 01", 43, "PT_T13", Blanked::Space},
    {"Command19", "01 03 00 35 00 01", 44, "PT_T14", Blanked::Space},
    {"Command18", "01 03 00 36 00 01", 45, "PT_T15", Blanked::Space},
    {"Command17", "01 03 00 37 00 01", 46, "PT_T16", Blanked::Space},
    {"Command16", "01 03 00 38 00 01", 47, "PT_T17", Blanked::Space},
    {"Command15", "01 03 00 39 00 01", 48, "PT_T18", Blanked::Space},
    {"Command45", "01 03 00 28 00 12", 26, nullptr, Blanked::AllTemps},
    {"Command20", "01 03 00 1E 00 01", 13, "fhGPRSaddr", Blanked::Space},
    {"Command21", "01 06 00 1E 01 2C", 0, nullptr, Blanked::Nothing},
    {"Command7", "01 03 00 1F 00 01", 10, "bt", Blanked::Selection},
    {"Command6", "01 06 00 1F 00 0B", 0, nullptr, Blanked::Nothing},
    {"Command65", "01 03 00 22 00 01", 34, "usart_stop", Blanked::Selection},
    {"Command64", "01 06 00 22 00 02", 0, nullptr, Blanked::Nothing},
    {"Command55", "01 03 00 23 00 01", 35, "usart_PS", Blanked::Selection},
    {"Command60", "01 06 00 23 00 01", 0, nullptr, Blanked::Nothing},
    {"Command11", "01 03 02 F9 00 01", 9, "TM_User_revise", Blanked::Empty},
    {"Command10", "01 06 02 F9 00 0F", 0, nullptr, Blanked::Nothing},  // to the addressed station, not 00
    {"Command30", "01 03 00 DD 00 01", 7, "IN_Type", Blanked::Selection},
    {"Command31", "01 06 00 DD 00 01", 0, nullptr, Blanked::Nothing},
    {"Command28", "01 03 05 DD 00 01", 52, "ERRoutdata", Blanked::Space},
    {"Command27", "01 06 05 DD FF 80", 0, nullptr, Blanked::Nothing},
    {"Command29", "01 03 00 21 00 01", 8, "random_ID", Blanked::Space},
    {"Command37", "01 03 00 20 00 01", 18, "device_Temp", Blanked::Space},
    {"Command38", "01 06 00 25 A5 5A", 0, nullptr, Blanked::Nothing},
};

// Runs parallel to kPositions. Positions count from 0 and go out unchanged: bt at 11 gives the 00
// 0B of Command6, usart_stop at 2 gives the 00 02 of Command64.
const char* const kLists[] = {"CHx", "bt", "usart_stop", "usart_PS", "IN_Type"};
const int kPositions[] = {1, 11, 2, 1, 1};
// Runs parallel to kEntries. The expected writes show the scaling: 300 goes out whole as 01 2C,
// 1.5 in tenths as 15 or 00 0F, and -12.8 as -128 in two's complement, FF 80. Slaveaddr supplies
// the leading 01 of the frames.
const char* const kBoxes[] = {"Slaveaddr", "fhGPRSaddr", "TM_User_revise", "ERRoutdata", "random_ID", "device_Temp"};
const char* const kEntries[] = {"1", "300", "1.5", "-12.8", "4660", "23.5"};

class CommandsTest : public ConsoleTest {
 protected:
  // The base set-up must come first: it creates the application, without which no widget can be
  // built, and clears the stored settings. Tests start with the port open at 9600; one that needs
  // it closed closes it itself.
  void SetUp() override {
    ConsoleTest::SetUp();
    w = MakeWindow({&pty});
    Open(*w);
  }
  // Fills the controls with values that differ from the blanked states, so a wiped control shows
  // up. It has to run again before each case, because the previous case may have blanked one.
  void SetInputs() {
    for (int i = 0; i < 5; ++i) Select(*w, kLists[i], kPositions[i]);
    for (int i = 0; i < 6; ++i) SetText(*w, kBoxes[i], kEntries[i]);
    for (int k = 1; k <= 18; ++k) SetText(*w, QString("PT_T%1").arg(k), "20.0");
  }
  // Everything but the blanked target still holds what SetInputs put there.
  void ExpectInputsKept(const char* except) {
    for (int i = 0; i < 5; ++i) {
      if (QString(kLists[i]) == except) continue;
      EXPECT_EQ(Child<QComboBox>(*w, kLists[i])->currentIndex(), kPositions[i]) << kLists[i];
    }
    for (int i = 0; i < 6; ++i) {
      if (QString(kBoxes[i]) == except) continue;
      EXPECT_EQ(Child<QLineEdit>(*w, kBoxes[i])->text(), kEntries[i]) << kBoxes[i];
    }
  }

  // Declared before w and so destroyed after it: the window goes first, while its serial line
  // still exists.
  Pty pty;
  std::unique_ptr<frmMain> w;
};

TEST_F(CommandsTest, EachButtonSendsItsFrameSetsItsCodeAndBlanksItsTarget) {
  for (const CommandCase& c : kCases) {
    SCOPED_TRACE(c.button);
    SetInputs();
    // No row uses 99, so a write that fails to set the code to 0 is caught as well as a read with
    // the wrong code.
    w->RequestType = 99;
    Click(*w, c.button);
    // The CRC adds two bytes, so 01 03 00 28 00 01 becomes an eight-byte frame ending in 04 02.
    const Bytes expected = BuildFrame(c.request);
    EXPECT_EQ(Hex(pty.receive()), Hex(expected));
    EXPECT_EQ(w->RequestType, c.code);
    const QStringList lines = MonitorLines(*w);
    // The echo ends with a line break, so splitting leaves an empty last piece. The newest echo is
    // therefore the last three pieces: heading, hex bytes and the empty one.
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({"发送: ", QString::fromStdString(Hex(expected)), ""}));
    switch (c.blanked) {
      case Blanked::Space: EXPECT_EQ(Child<QLineEdit>(*w, c.target)->text(), " "); break;
      case Blanked::Empty: EXPECT_EQ(Child<QLineEdit>(*w, c.target)->text(), ""); break;
      case Blanked::Selection: EXPECT_EQ(Child<QComboBox>(*w, c.target)->currentIndex(), -1); break;
      case Blanked::AllTemps:
        for (int k = 1; k <= 18; ++k) EXPECT_EQ(Child<QLineEdit>(*w, QString("PT_T%1").arg(k))->text(), " ") << k;
        break;
      case Blanked::Nothing: break;
    }
    // Without a target the empty name is passed. It matches no control, so all five lists and six
    // boxes are compared.
    ExpectInputsKept(c.target ? c.target : "");
  }
  EXPECT_TRUE(messages.empty());
  // Each case has already taken its own frame from the line, so anything left here would be an
  // extra transmission.
  EXPECT_TRUE(pty.receive(100).empty());
}

TEST_F(CommandsTest, InertButtonsSendNothing) {
  for (const char* b : {"Command26", "Command4", "Command5"}) Click(*w, b);
  EXPECT_TRUE(pty.receive(100).empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w->RequestType, 0);
}

// Pins the order inside a read command: the request code and the blanking come first, then the
// port check. The monitor shows no echo, since nothing was sent.
TEST_F(CommandsTest, ClosedPortShowsTheMessageAfterTheCodeAndBlankingTookEffect) {
  Click(*w, "cmdClosePort");
  const QString before = w->MonitorText();
  Click(*w, "Command41");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "串口未打开!");
  EXPECT_EQ(messages[0].caption, frmMain::AppTitle());
  EXPECT_EQ(messages[0].icon, QMessageBox::Information);
  EXPECT_EQ(w->RequestType, 22);
  EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), " ");
  EXPECT_EQ(w->MonitorText(), before);
  EXPECT_TRUE(pty.receive(100).empty());
}

// A list write with nothing selected, or an entry that is not a number: a message, and nothing
// else changes, not even RequestType or the blanking of a read.
TEST_F(CommandsTest, RefusedCommandsChangeNothing) {
  // One bad input per case: either box and entry or list is set, and the other stays nullptr. A
  // missing selection is reported without an icon, a bad number with a warning icon.
  struct Refusal {
    const char* button;
    const char* box;  // entry made bad, or nullptr to leave the list empty
    const char* entry;
    const char* list;
    const char* message;  // start of the text
    QMessageBox::Icon icon;
  };
  // The single space in fhGPRSaddr and the empty TM_User_revise are exactly what Command20 and
  // Command11 leave behind, so a write straight after an unanswered read is refused. The entry 1,5
  // shows that a decimal comma is not taken as a number.
  const Refusal refusals[] = {
      {"Command60", nullptr, nullptr, "usart_PS", "请先选择\r\n", QMessageBox::NoIcon},
      {"Command6", nullptr, nullptr, "bt", "请先选择\r\n", QMessageBox::NoIcon},
      {"Command31", nullptr, nullptr, "IN_Type", "请先选择\r\n", QMessageBox::NoIcon},
      {"Command41", "Slaveaddr", "abc", nullptr, "地址", QMessageBox::Warning},
      {"Command21", "fhGPRSaddr", " ", nullptr, "站地址设置", QMessageBox::Warning},
      {"Command10", "TM_User_revise", "", nullptr, "偏移值", QMessageBox::Warning},
      {"Command27", "ERRoutdata", "1,5", nullptr, "错误输出值", QMessageBox::Warning},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.button);
    SetInputs();
    if (r.box) SetText(*w, r.box, r.entry);
    if (r.list) Select(*w, r.list, -1);
    w->RequestType = 99;
    const QString monitor = w->MonitorText();
    // The messages pile up over the loop; clearing them makes the count and index 0 below refer to
    // this click alone.
    messages.clear();
    Click(*w, r.button);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(r.message)) << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].caption, frmMain::AppTitle());
    EXPECT_EQ(messages[0].icon, r.icon);
    EXPECT_EQ(w->RequestType, 99);
    // Matters for Command41, the only read among the cases: its address must be checked before
    // PT_T1 is blanked.
    EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), "20.0");
    EXPECT_EQ(w->MonitorText(), monitor);
  }
  EXPECT_TRUE(pty.receive(100).empty());
}

TEST_F(CommandsTest, MonitorEchoAndClear) {
  const QString start = "本软件不支持43000波特率\r\n";
  EXPECT_EQ(w->MonitorText(), start);
  SetText(*w, "Slaveaddr", "1");
  Click(*w, "Command41");
  EXPECT_EQ(w->MonitorText(), start + "发送: \r\n01 03 00 28 00 01 04 02\r\n");

  Click(*w, "Command23");
  // Clearing leaves one space, not empty text, so the next echo starts behind that space.
  EXPECT_EQ(w->MonitorText(), " ");
  Click(*w, "Command41");
  EXPECT_EQ(w->MonitorText(), " 发送: \r\n01 03 00 28 00 01 04 02\r\n");

  // Lines go in at the end and the caret follows, even after the user clicked elsewhere.
  auto* monitor = Child<QPlainTextEdit>(*w, "txtMonitor");
  // textCursor() returns a copy, so the moved caret takes effect only through setTextCursor().
  QTextCursor c = monitor->textCursor();
  c.setPosition(0);
  monitor->setTextCursor(c);
  w->AddMonitorLine("x");
  EXPECT_TRUE(w->MonitorText().endsWith("\r\nx\r\n"));
  // Qt's character count includes the closing paragraph separator, so the last caret position is
  // one less than the count.
  EXPECT_EQ(monitor->textCursor().position(), monitor->document()->characterCount() - 1);

  w->AllowMonitor = false;
  const QString before = w->MonitorText();
  // Takes the frames of the two earlier clicks off the line. Otherwise the size below would cover
  // them too, not just the eight bytes of the next click.
  pty.receive(100);
  Click(*w, "Command41");
  EXPECT_EQ(pty.receive().size(), 8u);
  EXPECT_EQ(w->MonitorText(), before);
}

}  // namespace
