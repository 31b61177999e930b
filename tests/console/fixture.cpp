/*
 * Builds windows whose serial ports are pseudo-terminals and whose message boxes are recorded
 * instead of shown. SetUp must run first, since it prepares the process and clears the stored
 * settings. The port map then goes into the environment before the window is constructed. Open
 * works the panel as a user would, and Deliver moves bytes through the port object by polling it
 * and stepping the shared tick.
 */
#include "fixture.h"

#include <poll.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>

#include "serial/cComm.h"

namespace {

// One application per process, and a settings store of this process alone (ctest runs cases in parallel).
void InitProcess() {
  // SetUp runs for each test, but the folder and the application may be made only once per
  // process.
  static bool done = false;
  if (done) return;
  done = true;
  static QTemporaryDir config(QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::tempPath())).filePath("console-XXXXXX"));
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "console_test";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

}  // namespace

void ConsoleTest::SetUp() {
  InitProcess();
  QSettings(QStringLiteral("tmx1808-console"), QStringLiteral("tmx1808-console")).remove(QStringLiteral("Config"));
}

void ConsoleTest::MapPorts(const std::vector<Pty*>& ptys, const std::vector<int>& numbers) {
  QStringList map;
  // With numbers {12} the first entry reads 12=path; ptys beyond the end of numbers get their
  // place counted from 1.
  for (std::size_t i = 0; i < ptys.size(); ++i)
    map << QStringLiteral("%1=%2").arg(i < numbers.size() ? numbers[i] : int(i) + 1).arg(QString::fromStdString(ptys[i]->path()));
  qputenv("TMX1808_PORTS", map.join(';').toLocal8Bit());
}

frmMain::Services ConsoleTest::Capture(bool steppedTick) {
  frmMain::Services s;
  // The handler holds this fixture, so the window must not outlive it.
  s.message = [this](const QString& text, const QString& caption, QMessageBox::Icon icon) {
    messages.push_back({text, caption, icon});
  };
  if (steppedTick) s.tick = [this] { return now; };
  return s;
}

std::unique_ptr<frmMain> ConsoleTest::MakeWindow(const std::vector<Pty*>& ptys, const std::vector<int>& numbers) {
  MapPorts(ptys, numbers);
  return std::make_unique<frmMain>(Capture(true));
}

std::unique_ptr<frmMain> ConsoleTest::MakeRealTimeWindow(const std::vector<Pty*>& ptys, const std::vector<int>& numbers) {
  MapPorts(ptys, numbers);
  return std::make_unique<frmMain>(Capture(false));
}

void ConsoleTest::Open(frmMain& w, int entry, const QString& rate) {
  Select(w, "ComboPort", entry);
  auto* combt = Child<QComboBox>(w, "Combt");
  combt->setCurrentIndex(combt->findText(rate));
  Click(w, "cmdOpenPort");
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(w.comm()->PortOpen());
}

void ConsoleTest::Deliver(frmMain& w, Pty& pty, const Bytes& bytes) {
  // Bytes may already be waiting, so the target is this length plus the new bytes.
  const std::int32_t before = w.comm()->DataLen();
  pty.send(bytes);
  // The pty hands the bytes over a moment later; keep polling at the same tick until they are in.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (w.comm()->DataLen() < before + std::int32_t(bytes.size()) && std::chrono::steady_clock::now() < deadline) {
    w.comm()->pollTick();
    poll(nullptr, 0, 1);
  }
  ASSERT_EQ(w.comm()->DataLen(), before + std::int32_t(bytes.size()));
  // Has an effect only on windows from MakeWindow, which read this tick; a real-time window never
  // looks at it.
  now += 150;
  w.comm()->pollTick();
}

QStringList ConsoleTest::MonitorLines(const frmMain& w) { return w.MonitorText().split(QStringLiteral("\r\n")); }

Bytes HexBytes(const char* text) { return GetByteArrForHexString(text, " "); }
std::string Hex(const Bytes& bytes) { return GetHEXString(bytes); }
