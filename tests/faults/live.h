// The real simulator on a pty as COM1 and the real main window on it, run by the event loop in
// real time: nothing stepped, the port object's own tick and the window's own timers.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "sim_process.h"

class LiveTest : public ConsoleTest {
 protected:
  // Starts the simulator with these options (always with --log, so its RX lines show what
  // reached the line) and points COM1 at it.
  void StartSim(std::vector<std::string> options = {});
  // A window with the real tick whose port list is COM1; the port opened at 9600.
  void OpenWindow();

  // Runs the event loop until `done` holds; false after timeoutMs.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);
  // Presses the button and runs the event loop until the reply timer has fired once more,
  // i.e. until whatever came back has been through the reply handling.
  void ClickAndAwaitReply(const char* button);
  QString Text(const char* box) const { return Child<QLineEdit>(*w, box)->text(); }
  // The simulator's RX lines so far: the frames that reached it.
  std::vector<std::string> FramesReceived() const;
  int Echoes(const char* label) const { return int(MonitorLines(*w).count(QString::fromUtf8(label))); }

  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<frmMain> w;
  int replyTicks = 0;  // ticks of the window's reply timer
};

// Heap bytes in use now (the sanitizer's count under ASan, malloc's otherwise).
long LiveHeapBytes();
// CPU time this process has used, in milliseconds.
double ProcessCpuMs();
