// Shared by the platform libraries: the table of open ports and the argument checks.
#pragma once

#include <cstdint>
#include <map>

#include "sio.h"

template <typename Port>
class OpenPorts {
 public:
  Port* find(std::int32_t port) {
    const auto it = ports_.find(port);
    return it == ports_.end() ? nullptr : &it->second;
  }
  void add(std::int32_t port, const Port& p) { ports_[port] = p; }
  void remove(std::int32_t port) { ports_.erase(port); }

 private:
  std::map<std::int32_t, Port> ports_;
};

inline bool validLine(std::int32_t baudCode, std::int32_t mode) {
  const std::int32_t parity = mode & 0x18;
  return baudCode >= 0 && baudCode < 20 && (mode & ~0x1F) == 0 &&
         (parity == P_NONE || parity == P_ODD || parity == P_EVEN);
}
inline bool validFlow(std::int32_t flow) { return (flow & ~0xF) == 0; }
inline bool validSwitch(std::int32_t on) { return on == 0 || on == 1; }
inline bool validBuffer(const void* buf, std::int32_t count) { return count >= 0 && (count == 0 || buf); }
