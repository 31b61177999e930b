// The port object against a recording fake library with a stepped tick, and once over a real pty.
#include "cComm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "alloc_count.h"
#include "pty_pair.h"

namespace {

using Bytes = cComm::Bytes;
using Calls = std::vector<std::string>;

// Keeps one QCoreApplication alive while the tests run, since the timers and qWaitFor need its
// event handling. Google Test owns the registered object and deletes it.
class QtApp : public ::testing::Environment {
 public:
  void SetUp() override { app = std::make_unique<QCoreApplication>(argc, argv); }
  void TearDown() override { app.reset(); }

 private:
  // QCoreApplication refers to argc and argv for as long as it lives, so they are members and not
  // locals of SetUp.
  int argc = 1;
  char name[16] = "serial_ccomm";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
};
::testing::Environment* const qtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// Despite its name this writes decimal values: 01 06 FF gives "1 6 255", the form the expected
// write calls use.
std::string hex(const std::uint8_t* buf, std::int32_t count) {
  std::string s;
  for (std::int32_t i = 0; i < count; ++i) s += (i ? " " : "") + std::to_string(buf[i]);
  return s;
}

// Records every call but reads (the poll tick must stay allocation-free); results are settable.
class FakeSio : public SioApi {
 public:
  std::string failing;           // the routine that gives 1
  std::set<std::int32_t> openable{5};
  // What getbaud reports, whatever rate was set through ioctl, so a test can make the two differ.
  std::int32_t baud = 9600;
  std::int32_t writeTimeout = 1000;
  Calls calls;
  int reads = 0;
  Bytes pending;                 // what the next read gives (up to len)
  std::int32_t readResult = 0;   // given when nothing is pending
  std::size_t limit = SIZE_MAX;  // most bytes one read gives

  void refreshPortMap() override { calls.push_back("refresh"); }
  // A port outside openable gives -2, while naming "open" in failing gives 1, so both a negative
  // and a positive refusal can be tried.
  std::int32_t open(std::int32_t p) override { return rec("open", p, {}, openable.count(p) ? 0 : -2); }
  std::int32_t close(std::int32_t p) override { return rec("close", p, {}, 0); }
  std::int32_t ioctl(std::int32_t p, std::int32_t code, std::int32_t mode) override {
    return rec("ioctl", p, std::to_string(code) + "," + std::to_string(mode), 0);
  }
  std::int32_t flowctrl(std::int32_t p, std::int32_t flow) override { return rec("flowctrl", p, std::to_string(flow), 0); }
  std::int32_t DTR(std::int32_t p, std::int32_t on) override { return rec("DTR", p, std::to_string(on), 0); }
  std::int32_t RTS(std::int32_t p, std::int32_t on) override { return rec("RTS", p, std::to_string(on), 0); }
  std::int32_t getbaud(std::int32_t p) override { return rec("getbaud", p, {}, baud); }
  std::int32_t SetWriteTimeouts(std::int32_t p, std::int32_t ms) override {
    writeTimeout = ms;
    return rec("SetWriteTimeouts", p, std::to_string(ms), 0);
  }
  std::int32_t GetWriteTimeouts(std::int32_t p, std::int32_t& ms) override {
    ms = writeTimeout;
    return rec("GetWriteTimeouts", p, {}, 0);
  }
  std::int32_t write(std::int32_t p, const std::uint8_t* buf, std::int32_t count) override {
    return rec("write", p, hex(buf, count), count);
  }
  std::int32_t read(std::int32_t, std::uint8_t* buf, std::int32_t len) override {
    ++reads;
    // The smallest of the three wins: 2000 bytes pending, len 1024 and limit 700 give 700. A limit
    // of 0 plays silence while the pending bytes stay queued.
    const auto n = std::min({pending.size(), static_cast<std::size_t>(len), limit});
    if (n == 0) return readResult;
    std::copy_n(pending.begin(), n, buf);
    // Erasing from the front moves the rest down within the same storage, so it needs no
    // allocation.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<std::int32_t>(n);
  }

 private:
  // Notes the call before choosing the result, so a refused call is in the list too. Without args
  // the entry is just "open(5)".
  std::int32_t rec(const std::string& name, std::int32_t port, const std::string& args, std::int32_t ok) {
    calls.push_back(name + "(" + std::to_string(port) + (args.empty() ? "" : "," + args) + ")");
    return name == failing ? 1 : ok;
  }
};

// Fixture with a closed port object whose clock is the member now: tests move time by changing it,
// without waiting. Frame ends are counted through OnComm.
class CommTest : public ::testing::Test {
 protected:
  explicit CommTest(std::int32_t start = 0) : now(start) { comm.InitObject(&timer); }

  // One poll at the current tick; optionally with bytes arriving; then the tick moves on 50 ms.
  void poll(const Bytes& arriving = {}) {
    // Replaces whatever was pending, so poll() without bytes is a silent tick.
    sio.pending = arriving;
    comm.pollTick();
    // Adding as unsigned lets the tick wrap, where a signed sum would overflow with undefined
    // behaviour. From 2147483527, three steps lead to -2147483619.
    now = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + 50u);
  }

  // The call list is cleared so that tests see only what follows the open. A failed ASSERT here
  // leaves this helper only, not the calling test.
  void openOn5() {
    ASSERT_EQ(comm.OpenComm(5, 9600, 0, 0), 0);
    sio.calls.clear();
  }

  // Declaration order matters: comm refers to sio, now and timer, so they are built before it and
  // destroyed after it, when its destructor may still close the port and stop the timer.
  FakeSio sio;
  std::int32_t now;
  QTimer timer;
  cComm comm{sio, [this] { return now; }};
  int frames = 0;
  QMetaObject::Connection counting = QObject::connect(&comm, &cComm::OnComm, [this] { ++frames; });
};

TEST_F(CommTest, StartsClosedWithADisabledPollTimer) {
  QTimer running;
  running.start(1000);
  // The timer is handed over running at 1000 ms, so the stop and the 50 ms interval checked below
  // must come from InitObject.
  comm.InitObject(&running);
  EXPECT_FALSE(running.isActive());
  EXPECT_EQ(running.interval(), 50);
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_EQ(comm.PortNo(), 1);
  EXPECT_EQ(comm.DataLen(), 0);
  EXPECT_EQ(comm.GetData(), Bytes{0});  // nothing ever arrived: one zero byte
  EXPECT_TRUE(sio.calls.empty());
}

// The whole list is compared, so an added, dropped or swapped library call fails here. getbaud has
// to come before SetWriteTimeouts because the time-out is worked out from the rate it reports.
TEST_F(CommTest, OpensWithTheLibrarySequence) {
  EXPECT_EQ(comm.OpenComm(5, 9600, 0, 0), 0);
  EXPECT_EQ(sio.calls, (Calls{"open(5)", "ioctl(5,12,3)", "flowctrl(5,0)", "DTR(5,1)", "RTS(5,1)", "getbaud(5)",
                              "SetWriteTimeouts(5,100)"}));
  EXPECT_TRUE(comm.PortOpen());
  EXPECT_EQ(comm.PortNo(), 5);
  EXPECT_TRUE(timer.isActive());
}

// The mode is a sum: 3 as the base, 4 for stop code 1, and 8 or 24 for parity code 1 or 2. Stop 1
// with parity 2 gives 3 + 4 + 24 = 31.
TEST_F(CommTest, ModeCombinesParityDataBitsAndStopBits) {
  const struct {
    std::int32_t stop, parity, mode;
  } cases[] = {{0, 0, 3}, {1, 2, 31}, {0, 1, 11}, {1, 0, 7}};
  for (const auto& c : cases) {
    // An open port would refuse the next OpenComm with 2. Clearing after the close keeps ioctl at
    // index 1 of the list.
    comm.CloseComm();
    sio.calls.clear();
    ASSERT_EQ(comm.OpenComm(5, 19200, c.stop, c.parity), 0);
    EXPECT_EQ(sio.calls.at(1), "ioctl(5,13," + std::to_string(c.mode) + ")") << c.stop << "/" << c.parity;
  }
}

// For rate 16, 1000/16 = 62.5 rounds to the even 62, times 3 is 186; for 7, 143 times 3 is 429.
// Rate 50 gives 60, which is raised to 100. Rates of zero or below end at 100 as well.
TEST_F(CommTest, WriteTimeOutAtOpenFollowsTheReportedRate) {
  // 1000/rate rounded half to even, at least 1, times 3, at least 100.
  const struct {
    std::int32_t baud, timeout;
  } cases[] = {{9600, 100}, {50, 100}, {16, 186}, {7, 429}, {3000, 100}, {0, 100}, {-5, 100}};
  for (const auto& c : cases) {
    sio.baud = c.baud;
    comm.CloseComm();
    ASSERT_EQ(comm.OpenComm(5, 9600, 0, 0), 0);
    EXPECT_EQ(sio.writeTimeout, c.timeout) << c.baud;
  }
}

// The steps after the refused one are not run, and close is called even when open itself was
// refused.
TEST_F(CommTest, RefusedStepClosesThePortAndLeavesThePollTimerOff) {
  const struct {
    const char* failing;
    Calls calls;
  } cases[] = {
      {"open", {"open(5)", "close(5)"}},
      {"ioctl", {"open(5)", "ioctl(5,12,3)", "close(5)"}},
      {"flowctrl", {"open(5)", "ioctl(5,12,3)", "flowctrl(5,0)", "close(5)"}},
      {"DTR", {"open(5)", "ioctl(5,12,3)", "flowctrl(5,0)", "DTR(5,1)", "close(5)"}},
      {"RTS", {"open(5)", "ioctl(5,12,3)", "flowctrl(5,0)", "DTR(5,1)", "RTS(5,1)", "close(5)"}},
  };
  for (const auto& c : cases) {
    // The timer runs from an earlier open; a refused open stops it.
    sio.failing.clear();
    ASSERT_EQ(comm.OpenComm(5, 9600, 0, 0), 0);
    comm.CloseComm();
    ASSERT_TRUE(timer.isActive());
    sio.calls.clear();
    sio.failing = c.failing;
    EXPECT_EQ(comm.OpenComm(5, 9600, 0, 0), 1) << c.failing;
    EXPECT_EQ(sio.calls, c.calls) << c.failing;
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(timer.isActive());
  }
  sio.failing.clear();
  sio.calls.clear();
  // With failing cleared, the fake's open gives -2 here; OpenComm still answers 1.
  EXPECT_EQ(comm.OpenComm(9, 9600, 0, 0), 1);  // a port the library does not have
  EXPECT_EQ(sio.calls, (Calls{"open(9)", "close(9)"}));
}

// Port, stop bits and parity are stored before the rate is refused, so PortNo changes although the
// library was never called.
TEST_F(CommTest, RateOutsideTheTableGivesThreeButKeepsTheNewFields) {
  EXPECT_EQ(comm.OpenComm(7, 43000, 1, 1), 3);
  EXPECT_EQ(comm.OpenComm(7, 56000, 0, 0), 3);
  EXPECT_TRUE(sio.calls.empty());
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(comm.PortNo(), 7);
  // Stop bits and parity outside their codes keep the values the refused call stored (0/0).
  sio.openable = {7};
  comm.OpenComm(7, 43000, 1, 1);
  // Codes 5 and 5 are ignored, so stop 1 and parity 1 from the refused 43000 call just above
  // apply: 3 + 4 + 8 = 15.
  ASSERT_EQ(comm.OpenComm(7, 9600, 5, 5), 0);
  EXPECT_EQ(sio.calls.at(1), "ioctl(7,12,15)");
}

// The open port is checked first: rate 43000 would give 3 on a closed port, but here the answer is
// 2.
TEST_F(CommTest, OpenWhileOpenGivesTwoAndChangesNothing) {
  openOn5();
  EXPECT_EQ(comm.OpenComm(6, 43000, 1, 2), 2);
  EXPECT_TRUE(sio.calls.empty());
  EXPECT_EQ(comm.PortNo(), 5);
  EXPECT_TRUE(comm.PortOpen());
  comm.CloseComm();
  sio.calls.clear();
  ASSERT_EQ(comm.OpenComm(5, 9600, 9, 9), 0);
  EXPECT_EQ(sio.calls.at(1), "ioctl(5,12,3)");  // the refused call did not touch stop bits or parity
}

// The time-out during the write is 512000 divided by the reported rate, rounded, and at least 512:
// 600 gives 853, 300 gives 1707, while 9600 stays at 512. The 100 restored at the end is the value
// OpenComm set.
TEST_F(CommTest, SendDataWritesUnderItsOwnTimeOutAndRestoresTheSavedOne) {
  openOn5();
  Bytes sent;
  QObject::connect(&comm, &cComm::OnSend, [&](const Bytes& b) { sent = b; });
  const struct {
    std::int32_t baud, during;
  } cases[] = {{9600, 512}, {1000, 512}, {600, 853}, {300, 1707}, {50, 10240}, {0, 512}};
  for (const auto& c : cases) {
    sio.calls.clear();
    sio.baud = c.baud;
    comm.SendData({0x01, 0x06, 0xFF});
    EXPECT_EQ(sio.calls, (Calls{"GetWriteTimeouts(5)", "getbaud(5)", "SetWriteTimeouts(5," + std::to_string(c.during) + ")",
                                "write(5,1 6 255)", "SetWriteTimeouts(5,100)"}))
        << c.baud;
    EXPECT_EQ(sent, (Bytes{0x01, 0x06, 0xFF}));
  }
}

TEST_F(CommTest, PortListProbesEveryNumberAndClosesEachOne) {
  // The old entry 42 must vanish: the list is replaced, not extended.
  std::vector<std::int32_t> list{42};
  sio.openable = {3, 7, 100};
  // The result counts the ports found, while the list has 100 entries whatever is found, with
  // zeros after the last port.
  EXPECT_EQ(comm.GetComPortList(list), 3);
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ((std::vector<std::int32_t>(list.begin(), list.begin() + 4)), (std::vector<std::int32_t>{3, 7, 100, 0}));
  Calls expected{"refresh"};
  for (int n = 1; n <= 100; ++n) {
    expected.push_back("open(" + std::to_string(n) + ")");
    expected.push_back("close(" + std::to_string(n) + ")");
  }
  EXPECT_EQ(sio.calls, expected);

  sio.openable.clear();
  EXPECT_EQ(comm.GetComPortList(list), 0);
  EXPECT_EQ(list, std::vector<std::int32_t>(100, 0));
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_FALSE(timer.isActive());
}

// GetData resets the count but leaves the buffer's content, so a second call gives the old first
// byte. DataLen, not the size of the result, tells whether anything arrived.
TEST_F(CommTest, GetDataGivesTheCollectedBytesOrTheOneLeftAtTheStart) {
  poll({0xAB, 0xCD});
  EXPECT_EQ(comm.DataLen(), 2);
  EXPECT_EQ(comm.GetData(), (Bytes{0xAB, 0xCD}));
  EXPECT_EQ(comm.GetData(), Bytes{0xAB});
  EXPECT_EQ(comm.DataLen(), 0);
}

TEST_F(CommTest, BytesBeyondTheBufferAreDroppedAndPollingGoesOn) {
  Bytes flood(30 * 1024);
  // The pattern repeats every 251 bytes, which does not divide 1024, so a lost or doubled block
  // would change the bytes compared.
  for (std::size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<std::uint8_t>(i % 251);
  sio.pending = flood;
  for (int i = 0; i < 30; ++i) comm.pollTick();  // one tick takes at most 1024 bytes
  EXPECT_EQ(sio.reads, 30);
  EXPECT_EQ(comm.DataLen(), 20480);
  EXPECT_EQ(comm.GetData(), Bytes(flood.begin(), flood.begin() + 20480));
  // GetData made room again. The tick stood still during the flood, so no frame has ended yet and
  // the one counted below is the first.
  poll({0x11, 0x22});
  poll();
  poll();
  poll();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(comm.GetData(), (Bytes{0x11, 0x22}));
}

TEST_F(CommTest, LentTimerDrivesThePollUntilRelease) {
  openOn5();
  EXPECT_EQ(timer.interval(), 50);
  comm.CloseComm();
  EXPECT_TRUE(timer.isActive());  // closing leaves the poll running on the closed port
  // Here the real event loop fires the timer; the other fixture tests call pollTick themselves.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sio.reads >= 2; }, 2000));

  auto owned = std::make_unique<cComm>(sio, [] { return 0; });
  owned->InitObject(&timer);
  ASSERT_EQ(owned->OpenComm(5, 9600, 0, 0), 0);
  sio.calls.clear();
  owned.reset();
  // Destroying the object closes its port and stops the lent timer, but does not delete it.
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(sio.calls, Calls{"close(5)"});

  auto lender = std::make_unique<QTimer>();  // the owner may drop its timer first
  cComm borrower(sio, [] { return 0; });
  borrower.InitObject(lender.get());
  // The borrower outlives its timer, so OpenComm must cope with a timer that is gone and still
  // open the port.
  lender.reset();
  EXPECT_EQ(borrower.OpenComm(5, 9600, 0, 0), 0);
}

TEST_F(CommTest, PollTickAllocatesNothing) {
  openOn5();
  // Filled before the first reading of the counter, since this allocation would otherwise be
  // counted.
  sio.pending.assign(200 * 700, 0x5A);
  const long before = heapAllocations();
  for (int i = 0; i < 200; ++i) {
    // 700 bytes a tick in bursts of three, then silence: frames end and the buffer overflows.
    sio.limit = i % 6 < 3 ? 700 : 0;
    comm.pollTick();
    now += 50;
  }
  EXPECT_EQ(heapAllocations(), before);
  // Each cycle of six ticks ends one frame on its last tick, 150 ms after the last bytes: 200
  // ticks hold 33 full cycles. The buffer is full after 30 reads of 700, so frames go on ending
  // while bytes are dropped.
  EXPECT_EQ(frames, 33);
  EXPECT_EQ(comm.DataLen(), 20480);
}

// The frame cut, started at plain ticks and just before the tick's sign change and wrap.
class FrameCut : public CommTest, public ::testing::WithParamInterface<std::int32_t> {
 protected:
  FrameCut() : CommTest(GetParam()) {}
};

// From -130 the fourth poll comes at tick 20, so silence has to be measured as a difference that
// survives the sign change, not by comparing ticks.
INSTANTIATE_TEST_SUITE_P(Ticks, FrameCut,
                         ::testing::Values(0, std::numeric_limits<std::int32_t>::max() - 120, -130));

// The gap counts from the latest bytes, not the first: the pieces span 100 ms but lie 50 ms apart.
TEST_P(FrameCut, PiecesWithinTheGapMakeOneFrame) {
  poll({0x01, 0x03});
  poll({0x04, 0x00});
  poll({0x2A});   // last bytes at start+100
  poll();         // 50 ms of silence
  poll();         // 100 ms: not more than the gap
  EXPECT_EQ(frames, 0);
  poll();         // 150 ms
  EXPECT_EQ(frames, 1);
  poll();
  poll();
  EXPECT_EQ(frames, 1);  // once per frame
  EXPECT_EQ(comm.GetData(), (Bytes{0x01, 0x03, 0x04, 0x00, 0x2A}));
}

// Ending a frame does not empty the buffer. A receiver that wants frames apart has to call GetData
// at each OnComm.
TEST_P(FrameCut, LongerPausesEndAFramePerPieceAndGetDataJoinsThem) {
  poll({0xA1});
  poll();
  poll();
  poll();
  EXPECT_EQ(frames, 1);
  poll({0xB2, 0xB3});
  poll();
  poll();
  poll();
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(comm.GetData(), (Bytes{0xA1, 0xB2, 0xB3}));
}

// Closing keeps the collected bytes, and a negative read counts as silence, so the frame still
// ends on time.
TEST_P(FrameCut, FrameEndsAfterCloseAndFailedReads) {
  openOn5();
  poll({0x10, 0x20});
  comm.CloseComm();
  sio.readResult = -6;  // a hung-up or closed port
  poll();
  poll();
  EXPECT_EQ(frames, 0);
  poll();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(comm.GetData(), (Bytes{0x10, 0x20}));
}

// The object over a real pty with the real library.
TEST(CommOverPty, ListsOpensSendsAndCollectsAFrame) {
  Pty line;
  usePorts("1=" + line.path());
  std::int32_t now = 1000;
  QTimer timer;
  cComm comm(systemSio(), [&] { return now; });
  comm.InitObject(&timer);
  int frames = 0;
  QObject::connect(&comm, &cComm::OnComm, [&] { ++frames; });

  std::vector<std::int32_t> list;
  ASSERT_EQ(comm.GetComPortList(list), 1);
  EXPECT_EQ(list[0], 1);
  ASSERT_EQ(comm.OpenComm(1, 9600, 1, 2), 0);  // two stop bits, even parity on a pty

  const Bytes request{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};
  comm.SendData(request);
  EXPECT_EQ(line.receive(), request);

  const Bytes reply{0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07};
  line.send(reply);
  comm.pollTick();
  // Only the tick is stepped, to 150 ms after the bytes; they themselves travel through the real
  // pty.
  for (int i = 0; i < 3; ++i) {
    now += 50;
    comm.pollTick();
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(comm.GetData(), reply);

  comm.CloseComm();
  EXPECT_EQ(comm.OpenComm(1, 19200, 0, 0), 0);
  comm.CloseComm();
  // Leaves an empty map, so that later tests do not find the path of this pty, which goes away
  // with line.
  setenv("TMX1808_PORTS", "", 1);
  sio_refreshPortMap();
}

}  // namespace
