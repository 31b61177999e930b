#include "fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>

#include "serial/cComm.h"

namespace {

// One application per process, and a settings store of this process alone (ctest runs cases in parallel).
void InitProcess() {
  static bool done = false;
  if (done) return;
  done = true;
  static QTemporaryDir config(QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::tempPath())).filePath("console-XXXXXX"));
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  static int argc = 1;
  static char name[] = "console_test";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

}  // namespace

Pty::Pty() {
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  path_ = QString::fromLocal8Bit(ttyname(slave_));
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() {
  close(master_);
  close(slave_);
}

void Pty::write(const Bytes& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

Bytes Pty::read(std::size_t count, int timeoutMs) {
  Bytes got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) break;
    std::uint8_t buf[256];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  return got;
}

Bytes Pty::drain(int quietMs) {
  Bytes got;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) return got;
    std::uint8_t buf[256];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return got;
    got.insert(got.end(), buf, buf + n);
  }
}

int Pty::speed() const {
  termios t{};
  tcgetattr(slave_, &t);
  switch (cfgetospeed(&t)) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return -1;
  }
}

int Pty::stopBits() const {
  termios t{};
  tcgetattr(slave_, &t);
  return (t.c_cflag & CSTOPB) ? 2 : 1;
}

void ConsoleTest::SetUp() {
  InitProcess();
  QSettings(QStringLiteral("tmx1808-console"), QStringLiteral("tmx1808-console")).remove(QStringLiteral("Config"));
}

std::unique_ptr<frmMain> ConsoleTest::MakeWindow(const std::vector<Pty*>& ptys, const std::vector<int>& numbers) {
  QStringList map;
  for (std::size_t i = 0; i < ptys.size(); ++i)
    map << QStringLiteral("%1=%2").arg(i < numbers.size() ? numbers[i] : int(i) + 1).arg(ptys[i]->path());
  qputenv("TMX1808_PORTS", map.join(';').toLocal8Bit());
  frmMain::Services s;
  s.message = [this](const QString& text, const QString& caption, QMessageBox::Icon icon) {
    messages.push_back({text, caption, icon});
  };
  s.tick = [this] { return now; };
  return std::make_unique<frmMain>(s);
}

void ConsoleTest::Open(frmMain& w, int entry, const QString& rate) {
  Select(w, "ComboPort", entry);
  auto* combt = Child<QComboBox>(w, "Combt");
  combt->setCurrentIndex(combt->findText(rate));
  Click(w, "cmdOpenPort");
  ASSERT_TRUE(w.comm()->PortOpen());
}

void ConsoleTest::Deliver(frmMain& w, Pty& pty, const Bytes& bytes) {
  const std::int32_t before = w.comm()->DataLen();
  pty.write(bytes);
  // The pty hands the bytes over a moment later; keep polling at the same tick until they are in.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (w.comm()->DataLen() < before + std::int32_t(bytes.size()) && std::chrono::steady_clock::now() < deadline) {
    w.comm()->pollTick();
    poll(nullptr, 0, 1);
  }
  ASSERT_EQ(w.comm()->DataLen(), before + std::int32_t(bytes.size()));
  now += 150;
  w.comm()->pollTick();
}

QStringList ConsoleTest::MonitorLines(const frmMain& w) { return w.MonitorText().split(QStringLiteral("\r\n")); }

Bytes HexBytes(const char* text) { return GetByteArrForHexString(text, " "); }
std::string Hex(const Bytes& bytes) { return GetHEXString(bytes); }
