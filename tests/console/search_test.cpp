// The window's side of the port and baud-rate search, with the test playing the module on a pty.
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "detect/cAutoComm.h"
#include "fixture.h"
#include "serial/cComm.h"

namespace {

using SearchTest = ConsoleTest;

// Ports 1 and 2 do not exist; on port 3 the test answers the first probe, at 300.
TEST_F(SearchTest, AnAnswerSelectsItsPortAndRateAndEndsTheSearch) {
  Pty module;
  auto w = MakeRealTimeWindow({&module}, {3});
  const Bytes answer = BuildFrame("00 03 0A 00 01 00 1F 00 05 00 00 00 00");
  Bytes probe;
  QObject::connect(w->comm(), &cComm::OnSend, [&](const std::vector<std::uint8_t>& sent) {
    probe = sent;
    module.send(answer);
  });
  w->AddMonitorLine("x");
  Select(*w, "bt", 11);
  w->RequestType = 22;
  w->startAutoSearch();
  EXPECT_EQ(w->RequestType, -1);
  EXPECT_EQ(Child<QComboBox>(*w, "bt")->currentText(), "300");
  EXPECT_EQ(Child<QLineEdit>(*w, "fhGPRSaddr")->text(), " ");
  EXPECT_FALSE(Child<QPushButton>(*w, "Command1")->isEnabled());

  ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QPushButton>(*w, "Command1")->isEnabled(); }, 5000));
  EXPECT_EQ(Hex(probe), "00 03 00 00 00 05 84 18");
  QStringList lines = MonitorLines(*w);
  lines = lines.mid(lines.indexOf("x") + 1);
  EXPECT_EQ(lines, QStringList({"开始检测: COM-1, 波特率 = 300", "完成检测: COM-1, 波特率 = 300, 通讯超时",
                                "开始检测: COM-2, 波特率 = 300", "完成检测: COM-2, 波特率 = 300, 通讯超时",
                                "开始检测: COM-3, 波特率 = 300", "收到: ", "    " + QString::fromStdString(Hex(answer)),
                                "完成检测: COM-3, 波特率 = 300, 通讯正常", "检测完成!", ""}));
  EXPECT_EQ(Child<QComboBox>(*w, "ComboPort")->currentText(), "COM3");
  EXPECT_EQ(Child<QComboBox>(*w, "Combt")->currentText(), "300");
  EXPECT_FALSE(w->replyTimer()->isActive());
  EXPECT_EQ(w->replyTimer()->interval(), 300);
  EXPECT_EQ(w->RequestType, -1);
  EXPECT_FALSE(w->comm()->PortOpen());
  // The detector went with the search; nothing of it runs on.
  const QString after = w->MonitorText();
  QTest::qWait(400);
  EXPECT_EQ(w->MonitorText(), after);
}

// Ctrl+F presses the hidden Command1, so only while the port is closed.
TEST_F(SearchTest, CtrlFStartsTheSearchOnlyWhileThePortIsClosed) {
  Pty line;
  auto w = MakeWindow({&line});
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  Open(*w);
  QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(w->RequestType, 0);
  Click(*w, "cmdClosePort");
  QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(w->RequestType, -1);
  EXPECT_FALSE(Child<QPushButton>(*w, "Command1")->isEnabled());
  EXPECT_TRUE(w->replyTimer()->isActive());
}

// The user closes the window while a search step is letting events run: the step must return
// unharmed, and the search must not go on behind the closed window.
TEST_F(SearchTest, ClosingTheWindowDuringASearchStepEndsTheSearch) {
  Pty line;
  auto w = MakeRealTimeWindow({&line});
  w->startAutoSearch();
  cAutoComm* detector = w->findChildren<cAutoComm*>().last();
  QString atClose;
  QObject::connect(detector, &cAutoComm::StartDetect, w.get(), [&] {
    if (!atClose.isNull()) return;
    atClose = w->MonitorText();
    // Handled by the step's first round of pending events, before it opens the port.
    QMetaObject::invokeMethod(w.get(), &QWidget::close, Qt::QueuedConnection);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !atClose.isNull(); }, 2000));
  QTest::qWait(1500);  // longer than the wait at 300 and a step after it
  EXPECT_FALSE(w->comm()->PortOpen());
  EXPECT_FALSE(w->replyTimer()->isActive());
  EXPECT_EQ(w->MonitorText(), atClose);
}

// As the program runs it, the closed window deletes itself, possibly while the step is still
// letting events run: the step must not touch the freed detector, port object or timer.
TEST_F(SearchTest, AWindowThatDeletesItselfDuringASearchStepTakesTheSearchWithIt) {
  Pty line;
  QPointer<frmMain> w = MakeRealTimeWindow({&line}).release();
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->startAutoSearch();
  QObject::connect(w->findChildren<cAutoComm*>().last(), &cAutoComm::StartDetect, w.data(),
                   [&] { QMetaObject::invokeMethod(w.data(), &QWidget::close, Qt::QueuedConnection); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 2000));
  QTest::qWait(500);  // any step left behind would run now
}

// A new search (Ctrl+F once the port panel has re-enabled Command1) pressed while the running one
// is letting events run: the old search stops there and only the new one goes on.
TEST_F(SearchTest, ANewSearchDuringAStepReplacesTheRunningOne) {
  Pty line;
  auto w = MakeRealTimeWindow({&line});
  w->startAutoSearch();
  QPointer<cAutoComm> first = w->findChildren<cAutoComm*>().last();
  bool pressed = false;
  QObject::connect(first.data(), &cAutoComm::StartDetect, w.get(), [&] {
    if (pressed) return;
    pressed = true;
    QMetaObject::invokeMethod(
        w.get(),
        [&] {
          Child<QPushButton>(*w, "Command1")->setEnabled(true);
          w->startAutoSearch();
        },
        Qt::QueuedConnection);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
  QTest::qWait(1000);
  QStringList lines = w->MonitorText().split(QStringLiteral("\r\n"));
  // The old search's attempt was cut off at its start; after it, every attempt that starts also
  // ends, one at a time: two searches running would interleave.
  const qsizetype cutOff = lines.indexOf(QStringLiteral("开始检测: COM-1, 波特率 = 300"));
  ASSERT_GE(cutOff, 0);
  lines.remove(cutOff);
  ASSERT_TRUE(lines.contains(QStringLiteral("开始检测: COM-1, 波特率 = 300"))) << w->MonitorText().toStdString();  // the new search
  QString open;
  for (const QString& l : lines) {
    if (l.startsWith(QStringLiteral("开始检测"))) {
      EXPECT_TRUE(open.isEmpty()) << l.toStdString() << " while " << open.toStdString();
      open = l;
    } else if (l.startsWith(QStringLiteral("完成检测"))) {
      open.clear();
    }
  }
  EXPECT_EQ(w->RequestType, -1);
  EXPECT_TRUE(w->replyTimer()->isActive());
}

}  // namespace
