// Shared set-up of the window tests: the application, an isolated settings store, message capture,
// ports mapped to pseudo-terminals, and a stepped tick for the port object.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/frmMain.h"
#include "protocol/codec.h"
#include "pty_pair.h"  // Pty: a pseudo-terminal as a serial line, the test at the far end

struct Message {
  QString text;
  QString caption;
  QMessageBox::Icon icon;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A window whose port list is exactly `ptys`, as COM1, COM2, ... unless `numbers` names them.
  std::unique_ptr<frmMain> MakeWindow(const std::vector<Pty*>& ptys = {}, const std::vector<int>& numbers = {});
  // The same on the system's tick, for tests that let the window's timers run in real time.
  std::unique_ptr<frmMain> MakeRealTimeWindow(const std::vector<Pty*>& ptys, const std::vector<int>& numbers = {});
  // Selects the port entry and the PC rate, then presses "打开".
  void Open(frmMain& w, int entry = 0, const QString& rate = "9600");
  // Feeds `bytes` to the window's port and polls until they are collected, then lets the
  // silence gap pass so the port object reports the frame.
  void Deliver(frmMain& w, Pty& pty, const Bytes& bytes);

  template <class T>
  static T* Child(const frmMain& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c) ADD_FAILURE() << "no control " << name.toStdString();
    return c;
  }
  static void Click(const frmMain& w, const QString& button) { Child<QPushButton>(w, button)->click(); }
  static void SetText(const frmMain& w, const QString& box, const QString& text) { Child<QLineEdit>(w, box)->setText(text); }
  static void Select(const frmMain& w, const QString& list, int position) {
    Child<QComboBox>(w, list)->setCurrentIndex(position);
  }
  static QStringList MonitorLines(const frmMain& w);

  frmMain::Services Capture(bool steppedTick);
  static void MapPorts(const std::vector<Pty*>& ptys, const std::vector<int>& numbers);

  std::vector<Message> messages;
  std::int32_t now = 100000;  // the port object's tick, stepped by the test
};

Bytes HexBytes(const char* text);
std::string Hex(const Bytes& bytes);
