// A megabyte of line noise with no gap, then a normal read.
#include <QComboBox>
#include <QElapsedTimer>

#include "live.h"
#include "serial/cComm.h"

namespace {

class NoiseTest : public LiveTest {};

// The reads whose targets the noise must leave blank, "读取全部" last so that its code decodes.
const char* const kReads[] = {"Command20", "Command7", "Command65", "Command55", "Command11", "Command30",
                              "Command28", "Command29", "Command37", "Command45"};
const char* const kBlankBoxes[] = {"fhGPRSaddr", "random_ID", "device_Temp", "ERRoutdata"};
const char* const kBlankLists[] = {"bt", "usart_stop", "usart_PS", "IN_Type"};

TEST_F(NoiseTest, BoundedResponsiveShowsNothingAndReadsAgainAfterwards) {
  constexpr int kNoiseBytes = 1'000'000;
  StartSim({"--no-pace", "--noise=" + std::to_string(kNoiseBytes)});
  OpenWindow();
  Select(*w, "CHx", 0);
  // At 1024 bytes a 50 ms poll a megabyte would take 50 s; a 2 ms poll takes it in about one,
  // with the same frame cutting, and keeps the UI thread far busier than the real poll does.
  QTimer* poll = w->findChild<QTimer*>("timerPCComm");
  poll->setTimerType(Qt::PreciseTimer);
  poll->setInterval(2);

  const long heapBefore = LiveHeapBytes();
  long heapPeak = heapBefore;
  int dataPeak = 0;
  qint64 worstLateMs = 0;
  QElapsedTimer sinceTick;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    worstLateMs = std::max(worstLateMs, sinceTick.restart() - 20);
    heapPeak = std::max(heapPeak, LiveHeapBytes());
    dataPeak = std::max(dataPeak, int(w->comm()->DataLen()));
  });
  sinceTick.start();
  probe.start();

  for (const char* read : kReads) Click(*w, read);
  const QString monitorDuringNoise = w->MonitorText();
  ASSERT_TRUE(WaitFor([&] { return sim->waitForLine("noise done", 0); }, 60000)) << "the noise did not end";
  // The last of it is still in the line and the collection; it ends as one frame and is dropped.
  ASSERT_TRUE(WaitFor([&] { return replyTicks > 0 && w->comm()->DataLen() == 0 && !w->replyTimer()->isActive(); }));
  probe.stop();

  EXPECT_LE(worstLateMs, 100) << "the UI thread stalled";
  EXPECT_LE(dataPeak, 20480);
  EXPECT_LT(heapPeak - heapBefore, kNoiseBytes / 4) << "the noise was kept";
  EXPECT_EQ(w->MonitorText(), monitorDuringNoise) << "noise was echoed";
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(Text(qPrintable(QString("PT_T%1").arg(k))), " ") << k;
  for (const char* box : kBlankBoxes) EXPECT_EQ(Text(box), " ") << box;
  EXPECT_EQ(Text("TM_User_revise"), "");
  for (const char* list : kBlankLists) EXPECT_EQ(Child<QComboBox>(*w, list)->currentIndex(), -1) << list;

  poll->setInterval(50);
  const int echoes = Echoes("接收: ");
  ClickAndAwaitReply("Command41");
  EXPECT_NE(Text("PT_T1").trimmed(), "");
  EXPECT_TRUE(Text("PT_T1").toDouble() != 0 || Text("PT_T1") == "0.0") << Text("PT_T1").toStdString();
  EXPECT_EQ(Echoes("接收: "), echoes + 1);
}

}  // namespace
