// The serial line under the module: a pty for the console to open, or a real device.
#pragma once

#include <string>

#include "module.h"

namespace tmxsim {

// What the far side of a pty has set through termios; parity never reaches a pty, so it is not here.
struct PeerLine {
  int rate = 0;  // bits per second
  bool twoStopBits = false;
};

// The console side of a pty reads the module only at the module's speed and stop bits
// (one and a half stop bits answer a console set to two, the nearest it can set).
bool Matches(const PeerLine& peer, const LineSettings& module);

// The speed and stop bits that the slave side of a pty has set, read through its master.
bool ReadPeerLine(int masterFd, PeerLine& peer);

// Raw 8-bit line at the module's settings; any rate the driver takes (43000 and 56000 included).
// Bytes with a parity error are dropped, as a module discards a garbled byte.
bool ConfigureLine(int fd, const LineSettings& line);

// A pty whose slave starts raw at the module's settings. The simulator keeps the slave open
// itself, so that a console closing and reopening it never hangs the master up.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slavePath;
};
bool OpenPty(const LineSettings& line, Pty& pty, std::string& error);

}  // namespace tmxsim
