/*
 * Couples a simulator process to a main window and keeps Qt's event loop running while a test
 * waits for something to happen. StartSim has to come before OpenWindow, which opens the port that
 * the simulator's device path was mapped to. From then on progress is seen in two ways: the reply
 * timer's tick count and the simulator's log.
 */
#include "live.h"

#include <malloc.h>
#include <time.h>

#include <QEventLoop>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (sanitizer/allocator_interface.h, which not every compiler ships).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

void LiveTest::StartSim(std::vector<std::string> options) {
  options.insert(options.begin(), "--log");
  sim = std::make_unique<SimProcess>(options);
  usePorts("1=" + sim->devicePath());
}

void LiveTest::OpenWindow() {
  w = std::make_unique<frmMain>(Capture(false));  // real tick; COM1 is mapped by StartSim
  QObject::connect(w->replyTimer(), &QTimer::timeout, [this] { ++replyTicks; });
  Open(*w);
  SetText(*w, "Slaveaddr", "1");
}

bool LiveTest::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  // A real event loop (QTest::qWaitFor sleeps between its rounds of events), looking every 5 ms.
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  look.start(5);
  // A condition that already holds returns without running the loop. It is asked repeatedly, and
  // once more after the loop, because either timer may have ended it.
  if (!done()) loop.exec();
  return done();
}

void LiveTest::ClickAndAwaitReply(const char* button) {
  // Taken before the click, so that only a later tick ends the wait.
  const int before = replyTicks;
  Click(*w, button);
  ASSERT_TRUE(WaitFor([&] { return replyTicks > before; })) << button << ": no reply came";
}

std::vector<std::string> LiveTest::FramesReceived() const {
  std::vector<std::string> frames;
  for (const std::string& line : sim->lines()) {
    const auto at = line.find(" RX ");
    // Skips the four characters of " RX ", leaving the frame's hex text.
    if (at != std::string::npos) frames.push_back(line.substr(at + 4));
  }
  return frames;
}

long LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long>(mallinfo2().uordblks);
#endif
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
