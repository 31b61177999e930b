// Replies that fail their checks, exception replies, and the line going away under an open port.
#include <QComboBox>

#include "live.h"
#include "serial/cComm.h"

namespace {

class ReplyFaultTest : public LiveTest {
 protected:
  // Every text box still shows what the read left there, and no "接收" echo was written.
  void ExpectBlankAndNotEchoed(const char* button, const std::vector<const char*>& boxes) {
    SCOPED_TRACE(button);
    ClickAndAwaitReply(button);
    for (const char* box : boxes) EXPECT_EQ(Text(box), " ") << box;
    EXPECT_EQ(Echoes("接收: "), 0);
  }
  std::vector<const char*> AllTemps() const {
    static const std::vector<QByteArray> names = [] {
      std::vector<QByteArray> n;
      for (int k = 1; k <= 18; ++k) n.push_back(QByteArray("PT_T") + QByteArray::number(k));
      return n;
    }();
    std::vector<const char*> out;
    for (const QByteArray& n : names) out.push_back(n.constData());
    return out;
  }
};

// The simulator answers, but every reply fails the CRC check: a wrong CRC, or half a reply.
TEST_F(ReplyFaultTest, FailedChecksShowNothingAndEchoNothing) {
  for (const char* fault : {"--bad-crc", "--truncate"}) {
    SCOPED_TRACE(fault);
    StartSim({fault});
    OpenWindow();
    ExpectBlankAndNotEchoed("Command41", {"PT_T1"});
    ExpectBlankAndNotEchoed("Command45", AllTemps());
    ExpectBlankAndNotEchoed("Command29", {"random_ID"});
    ClickAndAwaitReply("Command7");
    EXPECT_EQ(Child<QComboBox>(*w, "bt")->currentIndex(), -1);
    EXPECT_EQ(Echoes("接收: "), 0);
    EXPECT_EQ(FramesReceived().size(), 4u);  // each request reached the module and was answered
    w.reset();
  }
}

// With no channel chosen the per-channel reads address registers the module lacks, and it
// answers with exception replies. Their CRC is right, so they are echoed, but they carry no value.
TEST_F(ReplyFaultTest, ExceptionRepliesAreEchoedButShowNoValue) {
  StartSim();
  OpenWindow();
  struct Read {
    const char* button;
    const char* box;  // nullptr for the list IN_Type
    const char* blank;
    const char* reply;
  };
  const Read reads[] = {
      {"Command28", "ERRoutdata", " ", "01 83 02 C0 F1"},
      {"Command11", "TM_User_revise", "", "01 83 02 C0 F1"},
      {"Command30", nullptr, nullptr, "01 83 02 C0 F1"},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.button);
    const int echoes = Echoes("接收: ");
    ClickAndAwaitReply(r.button);
    if (r.box) EXPECT_EQ(Text(r.box), r.blank);
    else EXPECT_EQ(Child<QComboBox>(*w, "IN_Type")->currentIndex(), -1);
    EXPECT_EQ(Echoes("接收: "), echoes + 1);
    EXPECT_EQ(MonitorLines(*w).at(MonitorLines(*w).size() - 2), r.reply);
  }
}

// The adapter is pulled while the port is open: the far end of the pty goes away.
TEST_F(ReplyFaultTest, HangupNeitherCrashesNorSpinsAndANewLineWorks) {
  StartSim();
  OpenWindow();
  ClickAndAwaitReply("Command41");
  ASSERT_NE(Text("PT_T1"), " ");

  sim.reset();  // the simulator ends and its pty master closes
  const double cpuBefore = ProcessCpuMs();
  WaitFor([] { return false; }, 1000);
  const double cpuMs = ProcessCpuMs() - cpuBefore;
  EXPECT_LT(cpuMs, 200) << "the poll spins on the hung-up line";
  // A command on the dead line writes nothing anywhere and leaves the window working.
  Click(*w, "Command41");
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(Text("PT_T1"), " ");

  Click(*w, "cmdClosePort");
  EXPECT_FALSE(w->comm()->PortOpen());
  StartSim();  // the adapter plugged in again, on a new device
  Click(*w, "cmdOpenPort");
  ASSERT_TRUE(w->comm()->PortOpen());
  ClickAndAwaitReply("Command41");
  EXPECT_NE(Text("PT_T1"), " ");
  EXPECT_EQ(FramesReceived().size(), 1u);
}

}  // namespace
