// A pseudo-terminal pair standing in for a serial line: the library opens the slave by its
// path through TMX1808_PORTS, the test plays the far end on the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "sio.h"

class Pty {
 public:
  Pty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    path_ = name;
    // Raw slave, so the line discipline passes every byte unchanged.
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    hangUp();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& path() const { return path_; }
  // The test's own handle on the line, for looking at its settings.
  int slave() const { return slave_; }

  void send(const std::vector<std::uint8_t>& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("pty write failed");
  }

  // What the far end has received, waiting up to `ms` for the first byte.
  std::vector<std::uint8_t> receive(int ms = 1000) {
    std::vector<std::uint8_t> out;
    pollfd pfd{master_, POLLIN, 0};
    for (int wait = ms; poll(&pfd, 1, wait) > 0; wait = 20) {
      std::uint8_t buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  // The far end goes away, as when an adapter is unplugged.
  void hangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Points the port map at the given text, as a script or test would.
inline void usePorts(const std::string& portMap) {
  setenv("TMX1808_PORTS", portMap.c_str(), 1);
  sio_refreshPortMap();
}
