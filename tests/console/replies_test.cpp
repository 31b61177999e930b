// Reply handling, stepped: bytes fed into the pty, the port object's poll and the reply timer's
// tick called directly.
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>

#include "fixture.h"
#include "serial/cComm.h"

namespace {

class RepliesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    w = MakeWindow({&pty});
    Open(*w);
    SetText(*w, "Slaveaddr", "1");
    Select(*w, "CHx", 0);
  }
  // Presses the button, then answers it with `reply` and lets the reply timer fire.
  void Exchange(const char* button, const Bytes& reply) {
    Click(*w, button);
    pty.receive(10);
    Deliver(*w, pty, reply);
    EXPECT_TRUE(w->replyTimer()->isActive());
    w->Timer1_Timer();
    EXPECT_FALSE(w->replyTimer()->isActive());
  }
  int Received() const { return int(MonitorLines(*w).count("接收: ")); }

  Pty pty;
  std::unique_ptr<frmMain> w;
};

TEST_F(RepliesTest, DecodedValuesLandInTheirControlsAndAreEchoed) {
  struct ReplyCase {
    const char* button;
    const char* reply;  // without CRC
    const char* target;
    QString text;   // for a text box
    int position;   // for a list
  };
  const ReplyCase cases[] = {
      {"Command41", "01 03 02 00 EB", "PT_T1", "23.5", 0},
      {"Command15", "01 03 02 F8 00", "PT_T18", "错误", 0},
      {"Command11", "01 03 02 00 7F", "TM_User_revise", "12.7", 0},
      {"Command28", "01 03 02 F8 00", "ERRoutdata", "-204.8", 0},
      {"Command29", "01 03 02 FF F1", "random_ID", "65521", 0},
      {"Command20", "01 03 02 12 34", "fhGPRSaddr", "52", 0},
      {"Command7", "01 03 02 00 05", "bt", {}, 5},
      {"Command7", "01 03 02 00 08", "bt", {}, 5},  // 43000 is shown as 9600
      {"Command7", "01 03 02 00 0C", "bt", {}, -1},  // no such rate: left without selection
      {"Command65", "01 03 02 00 02", "usart_stop", {}, 2},
      {"Command55", "01 03 02 00 01", "usart_PS", {}, 1},
      {"Command30", "01 03 02 00 01", "IN_Type", {}, 1},
      {"Command30", "01 03 02 00 11", "IN_Type", {}, -1},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.reply);
    const Bytes reply = BuildFrame(c.reply);
    Exchange(c.button, reply);
    if (c.text.isNull()) {
      EXPECT_EQ(Child<QComboBox>(*w, c.target)->currentIndex(), c.position);
    } else {
      EXPECT_EQ(Child<QLineEdit>(*w, c.target)->text(), c.text);
    }
    const QStringList lines = MonitorLines(*w);
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({"接收: ", QString::fromStdString(Hex(reply)), ""}));
  }
}

TEST_F(RepliesTest, AllChannelReplyFillsEveryBox) {
  std::string text = "01 03 24";
  for (int k = 1; k <= 18; ++k) {
    char word[8];
    std::snprintf(word, sizeof word, " %02X %02X", (k * 10 + 3) >> 8, (k * 10 + 3) & 0xFF);
    text += word;
  }
  Exchange("Command45", BuildFrame(text));
  for (int k = 1; k <= 18; ++k)
    EXPECT_EQ(Child<QLineEdit>(*w, QString("PT_T%1").arg(k))->text(), QString::number(k + 0.3, 'f', 1)) << k;
}

TEST_F(RepliesTest, DroppedRepliesChangeNothingAndAreNotEchoed) {
  for (const char* reply : {"01 03 02 00 EB F8 0C", "01 03", "01 03 02 00 EB F8 0B 01 03 02 00 EB F8 0B"}) {
    SCOPED_TRACE(reply);
    const int before = Received();
    Exchange("Command41", HexBytes(reply));
    EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), " ");
    EXPECT_EQ(Received(), before);
  }
}

TEST_F(RepliesTest, AfterAWriteAReplyIsOnlyEchoed) {
  SetText(*w, "PT_T1", "20.0");
  Exchange("Command21", HexBytes("01 03 02 00 EB F8 0B"));
  EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), "20.0");
  EXPECT_EQ(Received(), 1);
}

// Blocks whose frame events come close together are decoded once, as one collection.
TEST_F(RepliesTest, TwoFrameEventsGiveOneDecodeAfterTheSecond) {
  Click(*w, "Command41");
  pty.receive(10);
  Deliver(*w, pty, HexBytes("01 03 02"));
  ASSERT_TRUE(w->replyTimer()->isActive());
  now += 50;  // 200 ms after the first event
  Deliver(*w, pty, HexBytes("00 EB F8 0B"));
  EXPECT_TRUE(w->replyTimer()->isActive());
  EXPECT_GT(w->replyTimer()->remainingTime(), 250);
  EXPECT_EQ(w->replyTimer()->interval(), 300);
  EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), " ");
  w->Timer1_Timer();
  EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), "23.5");
  EXPECT_EQ(Received(), 1);
}

TEST_F(RepliesTest, DuringASearchTheWindowStandsAside) {
  Click(*w, "Command41");
  pty.receive(10);
  w->RequestType = -1;
  Deliver(*w, pty, HexBytes("01 03 02 00 EB F8 0B"));
  EXPECT_FALSE(w->replyTimer()->isActive());
  w->replyTimer()->start(1000);
  w->Timer1_Timer();
  EXPECT_FALSE(w->replyTimer()->isActive());
  EXPECT_EQ(w->comm()->DataLen(), 7);  // left for the detector
  EXPECT_EQ(Child<QLineEdit>(*w, "PT_T1")->text(), " ");
  EXPECT_EQ(Received(), 0);
}

// A later subscriber of the reply timer (the detector) restarts it in the same tick; that must stand.
TEST_F(RepliesTest, TheWindowsTickHandlerRunsFirst) {
  w->RequestType = -1;
  QTimer* t = w->replyTimer();
  QObject::connect(t, &QTimer::timeout, t, [t] { t->start(10000); });
  QSignalSpy ticks(t, &QTimer::timeout);
  t->start(0);
  ASSERT_TRUE(ticks.wait(2000));
  EXPECT_TRUE(t->isActive());
  EXPECT_EQ(t->interval(), 10000);
}

}  // namespace
