// The real serial library and tick counter behind the port object's injectable interfaces.
#include "cComm.h"
#include "sio.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {
class SystemSio final : public SioApi {
 public:
  void refreshPortMap() override { sio_refreshPortMap(); }
  std::int32_t open(std::int32_t port) override { return sio_open(port); }
  std::int32_t close(std::int32_t port) override { return sio_close(port); }
  std::int32_t ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) override {
    return sio_ioctl(port, baudCode, mode);
  }
  std::int32_t flowctrl(std::int32_t port, std::int32_t flow) override { return sio_flowctrl(port, flow); }
  std::int32_t DTR(std::int32_t port, std::int32_t on) override { return sio_DTR(port, on); }
  std::int32_t RTS(std::int32_t port, std::int32_t on) override { return sio_RTS(port, on); }
  std::int32_t getbaud(std::int32_t port) override { return sio_getbaud(port); }
  std::int32_t SetWriteTimeouts(std::int32_t port, std::int32_t ms) override {
    return sio_SetWriteTimeouts(port, ms);
  }
  std::int32_t GetWriteTimeouts(std::int32_t port, std::int32_t& ms) override {
    return sio_GetWriteTimeouts(port, ms);
  }
  std::int32_t write(std::int32_t port, const std::uint8_t* buf, std::int32_t count) override {
    return sio_write(port, buf, count);
  }
  std::int32_t read(std::int32_t port, std::uint8_t* buf, std::int32_t len) override {
    return sio_read(port, buf, len);
  }
};
}  // namespace

SioApi& systemSio() {
  static SystemSio sio;
  return sio;
}

std::int32_t systemTick() {
#ifdef _WIN32
  return static_cast<std::int32_t>(GetTickCount());
#else
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));  // wraps like a 32-bit counter
#endif
}
