// termios2 speaks in plain bits per second; <asm/termbits.h> cannot share a file with <termios.h>.
#include "line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tmxsim {

bool Matches(const PeerLine& peer, const LineSettings& module) {
  return peer.rate == BaudRateOf(module.baudCode) && peer.twoStopBits == (module.stopBits != 0);
}

bool ReadPeerLine(int masterFd, PeerLine& peer) {
  struct termios2 t {};
  if (ioctl(masterFd, TCGETS2, &t) != 0) return false;
  peer.rate = static_cast<int>(t.c_ospeed);
  peer.twoStopBits = (t.c_cflag & CSTOPB) != 0;
  return true;
}

bool ConfigureLine(int fd, const LineSettings& line) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag = INPCK | IGNPAR | IGNBRK;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER;
  if (line.parity != 0) t.c_cflag |= PARENB | (line.parity == 1 ? PARODD : 0);
  if (line.stopBits != 0) t.c_cflag |= CSTOPB;
  t.c_ispeed = t.c_ospeed = static_cast<speed_t>(BaudRateOf(line.baudCode));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace tmxsim
