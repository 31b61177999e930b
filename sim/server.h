// The module on its line: cuts requests by silence, lets libmodbus check them and build the
// replies, and sends those paced like a real line, with the after-effects of writes and the faults.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "module.h"

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace tmxsim {

struct ServerOptions {
  bool device = false;         // a real serial device: the UART paces and the line settings are physical
  bool pace = true;            // reply at the line's character time, a few milliseconds after the request
  bool broadcastZero = false;  // station 0 is a Modbus broadcast instead of "the module"
  bool badCrc = false;         // every reply goes out with a wrong CRC
  bool truncate = false;       // every reply goes out cut to half its length
  std::int64_t noiseBytes = 0; // line noise to send with no gap; -1 for no end
  std::uint32_t seed = 1;
  std::FILE* log = nullptr;    // every request, reply and decision, with a timestamp
};

class Server {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using Clock = std::chrono::steady_clock;

  // lineFd is the pty master or the device; the server does not own it.
  Server(int lineFd, Module& module, const ServerOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Ready() const { return ctx_ != nullptr; }
  // Serves until stop is set (the signals in waitMask wake it) or the line fails; false on a failure.
  bool Run(volatile sig_atomic_t& stop, const sigset_t& waitMask);

 private:
  struct Reply {
    Bytes bytes;
    std::size_t sent = 0;
    Clock::time_point start;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> write;  // register and value, applied once sent
  };

  void HandleFrame(const Bytes& frame, Clock::time_point now);
  bool Parse(const Bytes& frame, Bytes& req);
  void Answer(Bytes& req, Clock::time_point now);
  void Apply(std::uint16_t addr, std::uint16_t value, Clock::time_point now);
  bool PumpReply(Clock::time_point now);
  void PumpNoise(Clock::time_point now);
  Clock::duration CharTime() const;
  Clock::duration Gap() const;
  std::int64_t NowMs(Clock::time_point now) const;
  void Log(const char* what, const Bytes* bytes = nullptr) const;
  void Logf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  int line_;
  Module& module_;
  ServerOptions options_;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* map_ = nullptr;
  int ours_ = -1;  // our end of the socket pair whose other end libmodbus reads and writes
  int theirs_ = -1;
  Clock::time_point started_;
  Bytes rx_;
  std::size_t rxTotal_ = 0;  // bytes since the last gap, also those past the longest frame
  Clock::time_point lastRx_;
  std::optional<Reply> reply_;
  Clock::time_point silentUntil_;
  std::mt19937 noiseRng_;
  std::int64_t noiseLeft_;
  Clock::time_point noiseNext_;
  bool waitWritable_ = false;
};

}  // namespace tmxsim
