// The console's end of a line to the simulator, through plain termios: send a frame, collect the reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SimLine {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Opens the device raw at 8 data bits, no parity; throws std::runtime_error on failure.
  explicit SimLine(const std::string& path, int rate = 9600, bool twoStopBits = false);
  ~SimLine();
  SimLine(const SimLine&) = delete;
  SimLine& operator=(const SimLine&) = delete;

  // A standard termios rate (300 ... 115200).
  void configure(int rate, bool twoStopBits = false);
  void send(const Bytes& frame);
  // Everything that arrives within waitMs of the call, ending at the first silence of gapMs.
  Bytes receive(int waitMs = 500, int gapMs = 50);
  Bytes exchange(const Bytes& frame, int waitMs = 500) {
    send(frame);
    return receive(waitMs);
  }

 private:
  int fd_ = -1;
};
