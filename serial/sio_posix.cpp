// The serial library over POSIX termios. Ports are non-blocking file descriptors; reads never
// wait, writes wait at most the write time-out, opens are exclusive (TIOCEXCL and flock).
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "custom_baud_linux.h"
#include "portmap.h"
#include "sio.h"
#include "sio_common.h"

namespace {

constexpr std::int32_t kDefaultWriteTimeoutMs = 1000;
constexpr std::int32_t kOpenBaudCode = 12;  // 9600 until sio_ioctl says otherwise

// Speed constants beside kSioBaudRates; 0 where Linux has none (set through termios2).
constexpr speed_t kSpeeds[20] = {B50,   B75,   B110,  B134,   B150,    B300,    B600,
                                 B1200, B1800, B2400, B4800,  0,       B9600,   B19200,
                                 B38400, B57600, B115200, B230400, B460800, B921600};

struct Port {
  int fd = -1;
  std::int32_t baud = kSioBaudRates[kOpenBaudCode];
  std::int32_t writeTimeoutMs = kDefaultWriteTimeoutMs;
};

OpenPorts<Port> openPorts;

Port* find(std::int32_t port) { return openPorts.find(port); }

std::int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// UNIX98 pseudo-terminal slaves: they keep no parity or character size.
bool isPty(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

bool setSpeed(termios& t, std::int32_t code) {
  const speed_t s = kSpeeds[code] ? kSpeeds[code] : B9600;
  // cfsetispeed leaves the kernel's own input-speed bits alone: a custom rate set before (here or by
  // another program) would go on as a split input speed. Zero makes input follow output.
  t.c_cflag &= ~CIBAUD;
  return cfsetispeed(&t, s) == 0 && cfsetospeed(&t, s) == 0;
}

std::int32_t setModemLine(std::int32_t port, int line, std::int32_t on) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validSwitch(on)) return SIO_BADPARM;
  int bits = line;
  if (ioctl(p->fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return SIO_OK;
  // A line without modem-control pins (a pty) has nothing to set.
  return errno == ENOTTY || errno == EINVAL ? SIO_OK : SIO_LINEFAIL;
}

}  // namespace

std::int32_t sio_open(std::int32_t port) {
  const auto& map = portmap::current();
  const auto entry = map.find(port);
  if (entry == map.end()) return SIO_BADPORT;
  if (find(port)) return SIO_BUSY;

  const int fd = ::open(entry->second.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EBUSY ? SIO_BUSY : SIO_OPENFAIL;
  if (!isatty(fd)) {
    ::close(fd);
    return SIO_OPENFAIL;
  }
  // flock holds against every other opener, root included (root passes TIOCEXCL).
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return SIO_BUSY;
  }
  ioctl(fd, TIOCEXCL);

  termios t{};
  bool ok = tcgetattr(fd, &t) == 0;
  if (ok) {
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    t.c_cc[VMIN] = 0;  // with VTIME 0: a read returns at once with what is there
    t.c_cc[VTIME] = 0;
    ok = setSpeed(t, kOpenBaudCode) && tcsetattr(fd, TCSANOW, &t) == 0;
  }
  if (!ok) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    return SIO_OPENFAIL;
  }
  openPorts.add(port, Port{fd});
  return SIO_OK;
}

std::int32_t sio_close(std::int32_t port) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  // Drop unsent output so close never waits on a stalled line; clear the exclusive flag,
  // which outlives this descriptor while others hold the tty open.
  tcflush(p->fd, TCOFLUSH);
  ioctl(p->fd, TIOCNXCL);
  ::close(p->fd);
  openPorts.remove(port);
  return SIO_OK;
}

std::int32_t sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validLine(baudCode, mode)) return SIO_BADPARM;
  const std::int32_t parity = mode & 0x18;

  constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  tcflag_t wanted = kSizes[mode & 3];
  if (parity != P_NONE) wanted |= PARENB;
  if (parity == P_ODD) wanted |= PARODD;
  if (mode & STOP_2) wanted |= CSTOPB;
  constexpr tcflag_t kCharBits = CSIZE | PARENB | PARODD | CSTOPB;

  termios t{};
  if (tcgetattr(p->fd, &t) != 0) return SIO_LINEFAIL;
  t.c_cflag = (t.c_cflag & ~kCharBits) | wanted;
  if (!setSpeed(t, baudCode) || tcsetattr(p->fd, TCSANOW, &t) != 0) return SIO_LINEFAIL;
  const std::int32_t rate = kSioBaudRates[baudCode];
  if (!kSpeeds[baudCode] && !setCustomBaud(p->fd, rate)) return SIO_LINEFAIL;

  // tcsetattr succeeds when any part was taken; check that a real line took the character format.
  // A pty drops parity and size by design, which must not fail the call.
  termios got{};
  if (tcgetattr(p->fd, &got) != 0) return SIO_LINEFAIL;
  if (!isPty(p->fd) && (got.c_cflag & kCharBits) != wanted) return SIO_LINEFAIL;
  p->baud = rate;
  return SIO_OK;
}

std::int32_t sio_flowctrl(std::int32_t port, std::int32_t flow) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validFlow(flow)) return SIO_BADPARM;
  termios t{};
  if (tcgetattr(p->fd, &t) != 0) return SIO_LINEFAIL;
  t.c_cflag = (flow & HW_FLOW) ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
  t.c_iflag = (flow & 4) ? (t.c_iflag | IXON) : (t.c_iflag & ~IXON);
  t.c_iflag = (flow & 8) ? (t.c_iflag | IXOFF) : (t.c_iflag & ~IXOFF);
  return tcsetattr(p->fd, TCSANOW, &t) == 0 ? SIO_OK : SIO_LINEFAIL;
}

std::int32_t sio_DTR(std::int32_t port, std::int32_t on) { return setModemLine(port, TIOCM_DTR, on); }

std::int32_t sio_RTS(std::int32_t port, std::int32_t on) { return setModemLine(port, TIOCM_RTS, on); }

std::int32_t sio_getbaud(std::int32_t port) {
  const Port* p = find(port);
  return p ? p->baud : SIO_BADPORT;
}

std::int32_t sio_SetWriteTimeouts(std::int32_t port, std::int32_t ms) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (ms < 0) return SIO_BADPARM;
  p->writeTimeoutMs = ms;
  return SIO_OK;
}

std::int32_t sio_GetWriteTimeouts(std::int32_t port, std::int32_t& ms) {
  const Port* p = find(port);
  if (!p) return SIO_BADPORT;
  ms = p->writeTimeoutMs;
  return SIO_OK;
}

std::int32_t sio_write(std::int32_t port, const std::uint8_t* buf, std::int32_t count) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validBuffer(buf, count)) return SIO_BADPARM;
  const std::int64_t deadline = nowMs() + p->writeTimeoutMs;
  std::int32_t written = 0;
  std::int32_t failure = SIO_OK;
  while (written < count) {
    const ssize_t n = ::write(p->fd, buf + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<std::int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      failure = errno == EIO ? SIO_HANGUP : SIO_IOFAIL;
      break;
    }
    const std::int64_t left = deadline - nowMs();
    if (left <= 0) break;
    pollfd pfd{p->fd, POLLOUT, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      failure = SIO_HANGUP;
      break;
    }
  }
  return written > 0 ? written : failure;
}

std::int32_t sio_read(std::int32_t port, std::uint8_t* buf, std::int32_t len) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validBuffer(buf, len)) return SIO_BADPARM;
  if (len == 0) return 0;
  const ssize_t n = ::read(p->fd, buf, static_cast<size_t>(len));
  if (n > 0) return static_cast<std::int32_t>(n);
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return 0;
    return errno == EIO ? SIO_HANGUP : SIO_IOFAIL;
  }
  // A hung-up tty reads as empty; only poll tells it from a quiet line.
  pollfd pfd{p->fd, POLLIN, 0};
  if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) return SIO_HANGUP;
  return 0;
}
