// The search stepped on a virtual clock: both timers are real QTimers whose ticks are delivered by
// hand (their own signals blocked), so every interval the detector sets is checked, nothing sleeps.
#include "detect/cAutoComm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/codec.h"
#include "serial/cComm.h"
#include "serial/sio.h"

namespace {

// One application object serves all tests of the binary. It is built on the first call, and argc,
// name and argv are static as well because QCoreApplication keeps referring to them for as long as
// it lives.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "detect_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

// Written out with its CRC bytes 84 18, so that the recorded writes are compared with fixed bytes
// and not with another result of BuildFrame.
const Bytes kProbe = {0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x84, 0x18};
// Station 0, function 03, five registers.
const Bytes kAnswer = BuildFrame("00 03 0A 00 01 00 0C 00 01 00 00 00 01");

// The serial library: a set of ports that open, and a module that answers probes.
class FakeSio : public SioApi {
 public:
  // Keeps a reference to the test's clock, not a copy: replies fall due as the test advances
  // `now`, which must outlive this object.
  explicit FakeSio(const std::int32_t& now) : now_(now) {}

  // `rate` is the one in force on the port at the moment of the write.
  struct Write {
    std::int32_t port, rate;
    Bytes data;
  };
  // A port missing here fails to open with -1.
  std::set<std::int32_t> openable;
  std::vector<Write> writes;
  // Bytes the line brings after a write at (port, rate), delivered `replyDelay` ms later.
  std::function<Bytes(std::int32_t port, std::int32_t rate)> module;
  std::int32_t replyDelay = 20;

  // Bytes on the line of `port` from `at` on.
  void arrive(std::int32_t port, Bytes bytes, std::int32_t at) { pending_.push_back({port, at, std::move(bytes)}); }

  std::int32_t open(std::int32_t port) override {
    if (!openable.count(port)) return -1;
    open_.insert(port);
    return 0;
  }
  // Closing leaves the port's pending chunks in place. Bytes that fall due later are read once the
  // port is open again, even at another rate, and the tests on leftover bytes rely on this.
  std::int32_t close(std::int32_t port) override {
    open_.erase(port);
    return 0;
  }
  // The port object passes an index into kSioBaudRates. The rate itself is stored, so that
  // getbaud, the write log and `module` all work with real rates.
  std::int32_t ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t) override {
    rate_[port] = kSioBaudRates[baudCode];
    return 0;
  }
  std::int32_t flowctrl(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t DTR(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t RTS(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t getbaud(std::int32_t port) override { return rate_[port]; }
  std::int32_t SetWriteTimeouts(std::int32_t, std::int32_t ms) override {
    timeout_ = ms;
    return 0;
  }
  std::int32_t GetWriteTimeouts(std::int32_t, std::int32_t& ms) override {
    ms = timeout_;
    return 0;
  }
  // The module's reply is worked out at once but queued for now_ + replyDelay, so a read at the
  // same clock time does not see it. An empty reply queues nothing.
  std::int32_t write(std::int32_t port, const std::uint8_t* buf, std::int32_t count) override {
    writes.push_back({port, rate_[port], Bytes(buf, buf + count)});
    if (module) {
      Bytes reply = module(port, rate_[port]);
      if (!reply.empty()) arrive(port, std::move(reply), now_ + replyDelay);
    }
    return count;
  }
  // Hands over whole chunks: those of this port that are due and still fit into `len`. A chunk is
  // never split, so one larger than `len` would stay queued. Chunks come in the order they were
  // queued, and a closed port gives 0 bytes.
  std::int32_t read(std::int32_t port, std::uint8_t* buf, std::int32_t len) override {
    if (!open_.count(port)) return 0;
    std::int32_t n = 0;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->port == port && it->at <= now_ && n + static_cast<std::int32_t>(it->bytes.size()) <= len) {
        std::copy(it->bytes.begin(), it->bytes.end(), buf + n);
        n += static_cast<std::int32_t>(it->bytes.size());
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    return n;
  }

 private:
  struct Pending {
    std::int32_t port, at;
    Bytes bytes;
  };
  const std::int32_t& now_;
  std::vector<Pending> pending_;
  std::set<std::int32_t> open_;
  std::map<std::int32_t, std::int32_t> rate_;
  std::int32_t timeout_ = 0;
};

struct Event {
  std::int32_t t;
  std::string what;
};

// Ties the detector, a real port object and the fake library to one virtual clock and records the
// detector's signals with their times. The order of the members matters: `now` comes before `sio`
// and `comm`, which read it, and `ac` comes last, so it is destroyed before the port object and
// timers it was given.
class Detect : public ::testing::Test {
 protected:
  Detect() {
    app();
    // With signals blocked a QTimer can still be started and stopped and still reports isActive()
    // and interval(), which is what the stepping reads.
    pollTimer.blockSignals(true);
    Timer1.blockSignals(true);
    comm.InitObject(&pollTimer);
    QObject::connect(&ac, &cAutoComm::StartDetect, [this](std::int32_t port, std::int32_t rate) {
      log("start " + std::to_string(port) + " " + std::to_string(rate));
    });
    QObject::connect(&ac, &cAutoComm::EndDetect, [this](std::int32_t port, std::int32_t rate, bool ok) {
      log("end " + std::to_string(port) + " " + std::to_string(rate) + (ok ? " ok" : " timeout"));
    });
    QObject::connect(&ac, &cAutoComm::RecvData, [this](const Bytes& data, bool& isContinue) {
      log("recv " + std::to_string(ac.ComPort()) + " " + std::to_string(ac.Baudrate()) + ": " +
          cAutoComm::GetHEXString(data));
      // The detector reads the decision back through the reference. With continueAnswers = 1 the
      // first answer sets true and the second sets false, which ends the search.
      isContinue = continueAnswers > 0;
      if (continueAnswers > 0) --continueAnswers;
    });
    QObject::connect(&ac, &cAutoComm::AllOK, [this] {
      log("done");
      finished = true;
    });
  }

  // The first step falls due one interval after the start: InitComm leaves 300 ms, so timer1Due
  // becomes 300 when the clock stands at 0.
  void start() {
    ac.InitComm(&comm, &Timer1, BuildFrame("00 03 00 00 00 05"));
    ac.StartAutoDetect();
    scheduleTimer1();
  }

  // Timer1 ticks at its due time, the poll timer every 50 ms, until the search is over.
  void run() {
    while (!finished) {
      // The limit is in virtual milliseconds. A failed ASSERT leaves only run(), so the calling
      // test still goes on to its own checks.
      ASSERT_LT(now, 600000) << "search never ended";
      // Polls stay on a fixed 50 ms grid, counted from the last slot and not from `now`. After the
      // slot at 300, a Timer1 tick at 310 runs first and the next poll still comes at 350. When
      // both fall on the same time, Timer1 goes first.
      const std::int32_t nextPoll = lastPollSlot + 50;
      if (Timer1.isActive() && timer1Due <= nextPoll) {
        fireTimer1();
      } else {
        now = lastPollSlot = nextPoll;
        if (pollTimer.isActive()) poll();
      }
    }
  }

  // Call it only while Timer1 is active: for a stopped timer timer1Due is the largest int32, and
  // the clock would jump there. The due time is worked out again afterwards because the step may
  // have changed the interval or stopped the timer.
  void fireTimer1() {
    now = timer1Due;
    ac.oTimer_Timer();
    scheduleTimer1();
  }

  void poll() {
    QSignalSpy frames(&comm, &cComm::OnComm);
    comm.pollTick();
    // A reported frame makes the detector restart Timer1, so the due time is counted anew from
    // now. Doing this after a poll without a frame would push the deadline back every 50 ms, and a
    // wait of 1200 would never run out.
    if (!frames.isEmpty()) scheduleTimer1();
  }

  void scheduleTimer1() {
    timer1Due = Timer1.isActive() ? now + Timer1.interval() : std::numeric_limits<std::int32_t>::max();
  }

  void log(const std::string& what) { events.push_back({now, what}); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.what);
    return out;
  }

  // Returns the first event with this text. A missing one throws, which fails the test instead of
  // reading past the end. The reference holds only until the next log(), which may move the
  // vector's contents.
  const Event& find(const std::string& what) const {
    auto it = std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.what == what; });
    if (it == events.end()) throw std::runtime_error("no event " + what);
    return *it;
  }

  std::int32_t now = 0;
  std::int32_t lastPollSlot = 0;
  std::int32_t timer1Due = std::numeric_limits<std::int32_t>::max();
  FakeSio sio{now};
  QTimer pollTimer;
  QTimer Timer1;
  cComm comm{sio, [this] { return now; }};
  cAutoComm ac;
  std::vector<Event> events;
  int continueAnswers = 0;
  bool finished = false;
};

// The events of ports that do not open, both ends included: one attempt at 300 for each, ended at
// once, with no other rate tried.
std::vector<std::string> pairsAt300(std::int32_t from, std::int32_t to) {
  std::vector<std::string> out;
  for (std::int32_t port = from; port <= to; ++port) {
    out.push_back("start " + std::to_string(port) + " 300");
    out.push_back("end " + std::to_string(port) + " 300 timeout");
  }
  return out;
}

TEST_F(Detect, NoPortOpensTriesEachPortOnceAt300) {
  start();
  run();

  auto expected = pairsAt300(1, 16);
  expected.push_back("done");
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(find("start 1 300").t, 300);
  // The attempt on port 1 ends at 300, the moment it starts, and the 10 ms pause follows.
  EXPECT_EQ(find("start 2 300").t, 310);
  // One past the last port tried, 16: this is how a search without an answer ends.
  EXPECT_EQ(ac.ComPort(), 17);
  EXPECT_TRUE(sio.writes.empty());
  EXPECT_FALSE(Timer1.isActive());
  EXPECT_EQ(Timer1.interval(), 300);  // handed back as laid out, not at the 10 ms pause
}

TEST_F(Detect, SilentPortGetsEveryRateWithItsWaitAndTheRefusedRateMovesOn) {
  sio.openable = {2};
  start();
  run();

  std::vector<std::string> expected = pairsAt300(1, 1);
  // The waits follow 360000 / rate with a floor of 100 ms: 300 gives 1200 and 2400 gives 150,
  // while 4800 would give 75 and is raised to 100.
  const struct {
    std::int32_t rate;
    std::int32_t waitMs;  // -1: refused by the port object, ended at once
  } attempts[] = {{300, 1200},  {600, 600},  {1200, 300}, {2400, 150},  {4800, 100},  {9600, 100},
                  {19200, 100}, {38400, 100}, {56000, -1}, {57600, 100}, {115200, 100}};
  std::vector<std::int32_t> probedRates;
  for (const auto& a : attempts) {
    const std::string at = "2 " + std::to_string(a.rate);
    expected.push_back("start " + at);
    expected.push_back("end " + at + " timeout");
    // For the refused rate max() turns -1 into 0: its start and end carry the same time. It is
    // also left out of probedRates, since nothing is written for it.
    EXPECT_EQ(find("end " + at + " timeout").t - find("start " + at).t, std::max(a.waitMs, 0)) << a.rate;
    if (a.waitMs > 0) probedRates.push_back(a.rate);
  }
  EXPECT_EQ(find("start 2 600").t - find("end 2 300 timeout").t, 10);
  const auto rest = pairsAt300(3, 16);
  expected.insert(expected.end(), rest.begin(), rest.end());
  expected.push_back("done");
  EXPECT_EQ(lines(), expected);

  std::vector<std::int32_t> writtenRates;
  for (const auto& w : sio.writes) {
    EXPECT_EQ(w.port, 2);
    EXPECT_EQ(w.data, kProbe);
    writtenRates.push_back(w.rate);
  }
  EXPECT_EQ(writtenRates, probedRates);
  EXPECT_EQ(Timer1.interval(), 300);
}

struct Found {
  std::int32_t port, rate;
};
class DetectAnswer : public Detect, public ::testing::WithParamInterface<Found> {};

TEST_P(DetectAnswer, IsFoundAtItsPortAndRate) {
  const Found c = GetParam();
  sio.openable = {1, 2, 3};
  sio.module = [&](std::int32_t port, std::int32_t rate) {
    return port == c.port && rate == c.rate ? kAnswer : Bytes{};
  };
  start();
  run();

  const std::string at = std::to_string(c.port) + " " + std::to_string(c.rate);
  const auto all = lines();
  ASSERT_GE(all.size(), 4u);
  // Only the last four events are compared, because the number of failed attempts before them
  // depends on the port and rate.
  EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()),
            (std::vector<std::string>{"start " + at, "recv " + at + ": " + GetHEXString(kAnswer),
                                      "end " + at + " ok", "done"}));
  // After an answer the port number stays on the port found, where a search without one leaves 17.
  EXPECT_EQ(ac.ComPort(), c.port);
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_FALSE(Timer1.isActive());
  EXPECT_EQ(Timer1.interval(), 300);
  for (const auto& w : sio.writes) EXPECT_EQ(w.data, kProbe);
}

// The cases take in the very first attempt, the last rate of a port (115200), the rate right after
// the refused 56000, and a port reached only after two silent ones.
INSTANTIATE_TEST_SUITE_P(PortsAndRates, DetectAnswer,
                         ::testing::Values(Found{1, 300}, Found{3, 19200}, Found{2, 57600}, Found{1, 115200}));

TEST_F(Detect, AfterTheSearchFrameEventsNoLongerDriveIt) {
  sio.openable = {1};
  sio.module = [](std::int32_t, std::int32_t rate) { return rate == 300 ? kAnswer : Bytes{}; };
  start();
  run();
  ASSERT_EQ(lines().back(), "done");

  // The owner's own traffic after the search: the detector must neither take it nor restart the timer.
  ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), 0);
  sio.arrive(1, kAnswer, now);
  poll();
  // The first poll collects the bytes; after 150 ms without new ones the second reports the end of
  // the frame. That is the event a detector still subscribed would act on.
  now += 150;
  poll();
  EXPECT_FALSE(Timer1.isActive());
  EXPECT_EQ(comm.DataLen(), static_cast<std::int32_t>(kAnswer.size()));
}

// `name` becomes the test's suffix, so it must be unique and made of letters and digits.
struct NoAnswer {
  const char* name;
  Bytes reply;
};
class DetectNoAnswer : public Detect, public ::testing::WithParamInterface<NoAnswer> {};

TEST_P(DetectNoAnswer, EndsTheAttemptAndTheSearchGoesOn) {
  sio.openable = {1};
  sio.module = [](std::int32_t, std::int32_t rate) {
    // The bad reply comes at 300, silence at 600 and a good answer at 1200, so the test also shows
    // that the bad reply does no harm to the later attempts.
    return rate == 300 ? GetParam().reply : rate == 1200 ? kAnswer : Bytes{};
  };
  start();
  run();

  EXPECT_EQ(lines(), (std::vector<std::string>{"start 1 300", "end 1 300 timeout", "start 1 600", "end 1 600 timeout",
                                               "start 1 1200", "recv 1 1200: " + GetHEXString(kAnswer),
                                               "end 1 1200 ok", "done"}));
  EXPECT_EQ(find("start 1 600").t - find("end 1 300 timeout").t, 10);
}

Bytes withBadCrc() {
  Bytes b = kAnswer;
  // Flips the last CRC byte only: length and content stay those of a good answer, so nothing but
  // the CRC can rule it out.
  b.back() ^= 0xFF;
  return b;
}

// FF FF is the tricky case: the Modbus CRC starts from FFFF, so these two bytes pass as a correct
// checksum over an empty message. A CRC check alone would take them for an answer.
INSTANTIATE_TEST_SUITE_P(Replies, DetectNoAnswer,
                         ::testing::Values(NoAnswer{"OneByte", {0x55}}, NoAnswer{"WrongCrc", withBadCrc()},
                                           NoAnswer{"TwoBytes", {0xFF, 0xFF}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Detect, FrameFromBeforeTheSearchIsNoAnswer) {
  // A CRC-valid frame from earlier traffic, still being collected when the search starts.
  sio.openable = {1};
  ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), 0);
  sio.arrive(1, kAnswer, now);
  // A single poll: the bytes are collected, but the end of the frame has not been reported when
  // InitComm takes over the port.
  poll();

  ac.InitComm(&comm, &Timer1, kProbe);
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_EQ(Timer1.interval(), 300);
  ac.StartAutoDetect();
  scheduleTimer1();
  run();

  const auto all = lines();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3),
            (std::vector<std::string>{"start 1 300", "end 1 300 timeout", "start 1 600"}));
  // rfind with position 0 matches only at the start of the line, so this asks that no event begins
  // with "recv".
  for (const auto& line : all) EXPECT_EQ(line.rfind("recv", 0), std::string::npos) << line;
  EXPECT_EQ(ac.ComPort(), 17);
}

TEST_F(Detect, BytesLeftFromTheLastAttemptAreNotCreditedToTheNext) {
  // An answer still arriving when the attempt at 300 gives up, after its one longer wait; its frame
  // ends during the attempt at 600.
  sio.openable = {1};
  // The answer has 15 bytes, so i runs from 0 to 14 and the last chunk is a single byte at 1100 +
  // 25 * 14 = 1450 ms. The attempt gives up at 1200 + 300 = 1500 ms, too soon after that byte for
  // the frame to have ended.
  sio.module = [this](std::int32_t, std::int32_t rate) {
    if (rate == 300)  // two bytes every 50 ms, from 1100 ms to 1450 ms after the probe
      for (std::size_t i = 0; i < kAnswer.size(); i += 2)
        sio.arrive(1, Bytes(kAnswer.begin() + i, kAnswer.begin() + std::min(i + 2, kAnswer.size())),
                   now + 1100 + 25 * static_cast<std::int32_t>(i));
    // The chunks are already queued through arrive(), so there is nothing more for write() to
    // queue.
    return Bytes{};
  };
  start();
  run();

  const auto all = lines();
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 5),
            (std::vector<std::string>{"start 1 300", "end 1 300 timeout", "start 1 600", "end 1 600 timeout",
                                      "start 1 1200"}));
  for (const auto& line : all) EXPECT_EQ(line.rfind("recv", 0), std::string::npos) << line;
}

TEST_F(Detect, EndlessBytesEndTheAttemptAfterOneLongerWait) {
  sio.openable = {1};
  sio.module = [this](std::int32_t, std::int32_t rate) {
    if (rate == 300)
      for (std::int32_t t = now; t < now + 3000; t += 50) sio.arrive(1, {0x55}, t);
    return Bytes{};
  };
  start();
  run();

  // Bytes under way when the wait of 1200 runs out earn 300 ms more, once. The stream lasts 3000
  // ms, so it is this limit that ends the attempt and not a pause in the bytes.
  EXPECT_EQ(find("end 1 300 timeout").t - find("start 1 300").t, 1200 + 300);
  EXPECT_EQ(lines().back(), "done");
  for (const auto& line : lines()) EXPECT_EQ(line.rfind("recv", 0), std::string::npos) << line;
}

TEST_F(Detect, FrameEndLeftFromTheLastPortDoesNotCutTheNextAttemptShort) {
  // Port 1 streams without pause (a device chattering at another rate), so each attempt there closes
  // with a frame still under way. The module on port 2 answers at 300, its bytes spread over the line
  // time as a real line brings them.
  sio.openable = {1, 2};
  // On port 2 the bytes come 33 ms apart, about ten bits at 300 baud, the last at 280 + 33 * 14 =
  // 742 ms. That fits the full wait of 1200, but an attempt shortened to 300 ms by a stale frame
  // end would close in the middle of the answer.
  sio.module = [this](std::int32_t port, std::int32_t rate) {
    if (port == 1)
      for (std::int32_t t = now; t < now + 3000; t += 50) sio.arrive(1, {0x55}, t);
    if (port == 2 && rate == 300)
      for (std::size_t i = 0; i < kAnswer.size(); ++i)
        sio.arrive(2, {kAnswer[i]}, now + 280 + 33 * static_cast<std::int32_t>(i));
    return Bytes{};
  };
  start();
  run();

  const auto all = lines();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()),
            (std::vector<std::string>{"start 2 300", "recv 2 300: " + GetHEXString(kAnswer), "end 2 300 ok", "done"}));
}

TEST_F(Detect, ContinueAnswerGoesOnWithTheNextRate) {
  sio.openable = {1};
  sio.module = [](std::int32_t, std::int32_t rate) { return rate <= 600 ? kAnswer : Bytes{}; };
  continueAnswers = 1;
  start();
  run();

  const std::string hex = GetHEXString(kAnswer);
  // An answer the handler continues from still ends as "ok", and the search moves to the next rate
  // of the same port, not to the next port.
  EXPECT_EQ(lines(), (std::vector<std::string>{"start 1 300", "recv 1 300: " + hex, "end 1 300 ok", "start 1 600",
                                               "recv 1 600: " + hex, "end 1 600 ok", "done"}));
  EXPECT_EQ(find("start 1 600").t - find("end 1 300 ok").t, 10);
}

TEST_F(Detect, LateFrameIsTakenWithTheAttemptStillCurrent) {
  sio.openable = {1};
  start();
  // This test steps by hand instead of using run(), so it alone decides whether a poll or a Timer1
  // tick comes next.
  fireTimer1();  // probe at 300 sent
  ASSERT_EQ(lines(), (std::vector<std::string>{"start 1 300"}));
  sio.arrive(1, kAnswer, now);
  poll();  // collected, but the frame has not ended yet
  fireTimer1();  // the wait runs out with an answer under way: once more
  ASSERT_EQ(lines().back(), "start 1 300");
  ASSERT_EQ(Timer1.interval(), 300);
  fireTimer1();  // and runs out again
  ASSERT_EQ(lines().back(), "end 1 300 timeout");
  ASSERT_EQ(Timer1.interval(), 10);

  // The clock goes from 1800 to 1950, past the tick due at 1810, which is not delivered. The frame
  // end therefore comes first, while the detector still stands at port 1 and 300.
  now += 150;
  poll();  // frame end inside the pause
  EXPECT_EQ(Timer1.interval(), 300);
  fireTimer1();
  // The same attempt is closed twice here, first as a timeout and then as ok, with no second
  // "start" between them.
  EXPECT_EQ(lines(), (std::vector<std::string>{"start 1 300", "end 1 300 timeout",
                                               "recv 1 300: " + GetHEXString(kAnswer), "end 1 300 ok", "done"}));
}

// With real timers and an event loop: the detector's own subscriptions drive it, and an owner that
// drops it with deleteLater from AllOK sees it go only after its step has returned.
TEST(DetectLoop, RunsOnItsTimerAndMayBeDroppedFromAllOK) {
  app();
  // Stays at 0 throughout: no port opens in this test, so nothing waits on the port object's
  // clock, and the pace comes from the real timer1.
  std::int32_t now = 0;
  FakeSio sio{now};
  QTimer pollTimer, timer1;
  cComm comm{sio, [&] { return now; }};
  comm.InitObject(&pollTimer);
  QPointer<cAutoComm> ac = new cAutoComm;
  int starts = 0;
  QObject::connect(ac, &cAutoComm::StartDetect, [&] { ++starts; });
  QObject::connect(ac, &cAutoComm::AllOK, ac, [&] { ac->deleteLater(); });
  QSignalSpy done(ac.data(), &cAutoComm::AllOK);

  ac->InitComm(&comm, &timer1, kProbe);
  ac->StartAutoDetect();
  ASSERT_TRUE(done.wait(5000));
  // One attempt for each of the 16 ports: about 300 ms to the first and 10 ms between them, far
  // below the 5 seconds allowed.
  EXPECT_EQ(starts, 16);
  // The wait can return before the deferred deletion has been handled, so it is delivered here
  // before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ac.isNull());
}

}  // namespace
