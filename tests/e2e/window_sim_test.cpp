// End to end: the main window drives the real tmx1808-sim over a pty, with its own timers running.
#include <QTest>

#include "fixture.h"
#include "sim_line.h"
#include "serial/cComm.h"
#include "sim_process.h"

namespace {

constexpr int kReplyWaitMs = 3000;  // a reply is decoded a little over 0.4 s after its last byte

class WindowSimTest : public ConsoleTest {
 protected:
  // The window with the simulator's line as COM1, station 1 and CH1 chosen.
  std::unique_ptr<frmMain> Window(const SimProcess& sim) {
    qputenv("TMX1808_PORTS", QByteArray("1=") + sim.devicePath().c_str());
    auto w = std::make_unique<frmMain>(Capture(false));
    SetText(*w, "Slaveaddr", "1");
    Select(*w, "CHx", 0);
    return w;
  }
  static bool Filled(const frmMain& w, const char* box) {
    return QTest::qWaitFor([&] { return Child<QLineEdit>(w, box)->text().trimmed().size() > 0; }, kReplyWaitMs);
  }
  static int Received(const frmMain& w) { return int(MonitorLines(w).count("接收: ")); }
};

// What the module holds, read over a line of the test's own before the window takes the port.
std::vector<int> ChannelTenths(const SimProcess& sim) {
  SimLine line(sim.devicePath());
  const Bytes reply = line.exchange(BuildFrame("01 03 00 28 00 12"));
  EXPECT_EQ(reply.size(), 41u);
  std::vector<int> tenths;
  for (std::size_t k = 0; k < 18 && 4 + 2 * k < reply.size(); ++k)
    tenths.push_back(std::int16_t(reply[3 + 2 * k] << 8 | reply[4 + 2 * k]));
  return tenths;
}

TEST_F(WindowSimTest, ReadAllFillsEveryBoxWithTheModulesValues) {
  SimProcess sim({"--steady", "--seed", "7", "--broken", "4"});
  const std::vector<int> tenths = ChannelTenths(sim);
  ASSERT_EQ(tenths.size(), 18u);
  auto w = Window(sim);
  Open(*w, 0, "9600");
  Click(*w, "Command45");
  ASSERT_TRUE(Filled(*w, "PT_T18"));
  for (int k = 1; k <= 18; ++k) {
    const int t = tenths[k - 1];
    const QString expected = t == -2048 ? QString("错误") : QString::number(t / 10.0, 'f', 1);
    EXPECT_EQ(Child<QLineEdit>(*w, QString("PT_T%1").arg(k))->text(), expected) << k;
  }
  EXPECT_EQ(Child<QLineEdit>(*w, "PT_T4")->text(), "错误");
  EXPECT_TRUE(messages.empty());
}

// Every button against the module: reads fill their control, writes are answered with their echo.
TEST_F(WindowSimTest, EveryCommandIsAnswered) {
  SimProcess sim({"--no-pace"});
  auto w = Window(sim);
  Open(*w, 0, "9600");
  const char* const reads[][2] = {
      {"Command41", "PT_T1"},   {"Command43", "PT_T2"},     {"Command2", "PT_T3"},      {"Command3", "PT_T4"},
      {"Command8", "PT_T5"},    {"Command9", "PT_T6"},      {"Command12", "PT_T7"},     {"Command13", "PT_T8"},
      {"Command14", "PT_T9"},   {"Command32", "PT_T10"},    {"Command25", "PT_T11"},    {"Command24", "PT_T12"},
      {"Command22", "PT_T13"},  {"Command19", "PT_T14"},    {"Command18", "PT_T15"},    {"Command17", "PT_T16"},
      {"Command16", "PT_T17"},  {"Command15", "PT_T18"},    {"Command20", "fhGPRSaddr"}, {"Command11", "TM_User_revise"},
      {"Command28", "ERRoutdata"}, {"Command29", "random_ID"}, {"Command37", "device_Temp"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r[0]);
    Click(*w, r[0]);
    EXPECT_TRUE(Filled(*w, r[1]));
  }
  EXPECT_EQ(Child<QLineEdit>(*w, "fhGPRSaddr")->text(), "1");
  for (const auto& r : {std::pair{"Command7", "bt"}, {"Command65", "usart_stop"}, {"Command55", "usart_PS"},
                        {"Command30", "IN_Type"}}) {
    SCOPED_TRACE(r.first);
    Click(*w, r.first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QComboBox>(*w, r.second)->currentIndex() >= 0; }, kReplyWaitMs));
  }
  EXPECT_EQ(Child<QComboBox>(*w, "bt")->currentText(), "9600");
  EXPECT_EQ(Child<QComboBox>(*w, "usart_stop")->currentText(), "1.0");
  EXPECT_EQ(Child<QComboBox>(*w, "usart_PS")->currentText(), "NONE");

  // Writes, mostly of the values the module already has; the restart last, as it goes silent then.
  SetText(*w, "TM_User_revise", "0.5");
  SetText(*w, "ERRoutdata", "-204.8");
  for (const char* button : {"Command21", "Command6", "Command64", "Command60", "Command10", "Command31", "Command27",
                             "Command11", "Command38"}) {
    SCOPED_TRACE(button);
    const int before = Received(*w);
    Click(*w, button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*w) > before; }, kReplyWaitMs));
    // A write is answered with its own request.
    const QStringList lines = MonitorLines(*w);
    if (w->RequestType == 0) {
      EXPECT_EQ(lines[lines.size() - 2], lines[lines.lastIndexOf("发送: ") + 1]);
    }
  }
  EXPECT_EQ(Child<QLineEdit>(*w, "TM_User_revise")->text(), "0.5");
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowSimTest, NewStationAddressAnswersAtTheNewStation) {
  SimProcess sim({"--no-pace"});
  auto w = Window(sim);
  Open(*w, 0, "9600");
  SetText(*w, "fhGPRSaddr", "5");
  Click(*w, "Command21");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*w) == 1; }, kReplyWaitMs));
  SetText(*w, "Slaveaddr", "5");
  Click(*w, "Command20");
  ASSERT_TRUE(Filled(*w, "fhGPRSaddr"));
  EXPECT_EQ(Child<QLineEdit>(*w, "fhGPRSaddr")->text(), "5");
}

TEST_F(WindowSimTest, NewModuleRateAnswersAfterAReopenAtThatRate) {
  SimProcess sim;
  auto w = Window(sim);
  Open(*w, 0, "9600");
  Select(*w, "bt", 6);  // 19200
  Click(*w, "Command6");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*w) == 1; }, kReplyWaitMs));
  Click(*w, "cmdClosePort");
  Open(*w, 0, "19200");
  Click(*w, "Command41");
  EXPECT_TRUE(Filled(*w, "PT_T1"));
}

// The hidden search finds the module at its rate; a read at the selected settings then works.
TEST_F(WindowSimTest, SearchFindsTheModuleAndTheFoundSettingsWork) {
  for (const char* rate : {"19200", "57600"}) {
    SCOPED_TRACE(rate);
    SimProcess sim({"--baud", rate});
    auto w = Window(sim);
    w->startAutoSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QPushButton>(*w, "Command1")->isEnabled(); }, 10000));
    EXPECT_TRUE(MonitorLines(*w).contains(QString("完成检测: COM-1, 波特率 = %1, 通讯正常").arg(rate)));
    EXPECT_EQ(Child<QComboBox>(*w, "ComboPort")->currentText(), "COM1");
    EXPECT_EQ(Child<QComboBox>(*w, "Combt")->currentText(), rate);
    Click(*w, "cmdOpenPort");
    ASSERT_TRUE(w->comm()->PortOpen());
    Click(*w, "Command45");
    EXPECT_TRUE(Filled(*w, "PT_T18"));
  }
}

}  // namespace
