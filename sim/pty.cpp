#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line.h"

namespace tmxsim {

bool OpenPty(const LineSettings& line, Pty& pty, std::string& error) {
  char name[256] = {};
  if (openpty(&pty.master, &pty.slave, name, nullptr, nullptr) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  pty.slavePath = name;
  LineSettings start = line;
  start.parity = 0;  // a pty carries no parity bit
  if (!ConfigureLine(pty.slave, start)) {
    error = std::string("configuring ") + name + ": " + std::strerror(errno);
    return false;
  }
  fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  fcntl(pty.master, F_SETFD, FD_CLOEXEC);
  fcntl(pty.slave, F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace tmxsim
