/*
 * Drives a serial device through a raw, non-blocking descriptor that the object owns from
 * construction to destruction. Opening also sets the rate and stop bits, and configure can change
 * them later on the same descriptor. Each send discards unread input before writing, so a receive
 * that follows starts with the bytes arriving after that point.
 */
#include "sim_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

speed_t SpeedOf(int rate) {
  static const std::pair<int, speed_t> kSpeeds[] = {{300, B300},     {600, B600},     {1200, B1200},  {2400, B2400},
                                                    {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
                                                    {57600, B57600}, {115200, B115200}};
  for (auto [r, s] : kSpeeds) {
    if (r == rate) return s;
  }
  throw std::invalid_argument("no termios speed for " + std::to_string(rate));
}

}  // namespace

SimLine::SimLine(const std::string& path, int rate, bool twoStopBits) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  configure(rate, twoStopBits);
}

SimLine::~SimLine() {
  if (fd_ >= 0) close(fd_);
}

void SimLine::configure(int rate, bool twoStopBits) {
  termios t{};
  tcgetattr(fd_, &t);
  cfmakeraw(&t);
  // CLOCAL ignores the modem control lines and CREAD enables input.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag = twoStopBits ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~CSTOPB);
  cfsetispeed(&t, SpeedOf(rate));
  cfsetospeed(&t, SpeedOf(rate));
  if (tcsetattr(fd_, TCSANOW, &t) != 0) throw std::runtime_error("tcsetattr failed");
}

void SimLine::send(const Bytes& frame) {
  tcflush(fd_, TCIFLUSH);  // a reply is only what follows its request
  if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) throw std::runtime_error("write failed");
}

SimLine::Bytes SimLine::receive(int waitMs, int gapMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  Bytes out;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The deadline governs only the wait for the first bytes. After that each poll gets a fresh
    // gapMs, so with 500 and 50 a reply starting at 490 ms is still read on past 500. A silent
    // line gives an empty result.
    const int timeout = out.empty() ? static_cast<int>(std::max<long long>(left, 0)) : gapMs;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout) <= 0) break;
    std::uint8_t buf[512];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}
