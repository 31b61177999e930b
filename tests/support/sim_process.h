// The real tmx1808-sim on its own pty, for tests that need a module on the far end of a line.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimProcess {
 public:
  // Starts the simulator with these options added (e.g. {"--log", "--no-pace"}) and waits
  // for the device path it prints; throws std::runtime_error when it does not come up.
  explicit SimProcess(std::vector<std::string> extraArgs = {});
  ~SimProcess();  // stops the simulator
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The console side of the line, e.g. "/dev/pts/7"; for TMX1808_PORTS as "1=" + devicePath().
  const std::string& devicePath() const { return devicePath_; }
  pid_t pid() const { return pid_; }

  // What the simulator printed after the path (its --log lines), so far.
  std::vector<std::string> lines() const;
  // Waits until a printed line contains text; false when none did within timeoutMs.
  bool waitForLine(const std::string& text, int timeoutMs = 2000) const;

  // Stops it with SIGTERM (SIGKILL after 5 s); its exit code, or -1 when it ended by a signal. Idempotent.
  int stop();

  static const char* binaryPath();

 private:
  void readOutput(int fd);

  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string devicePath_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool pathSeen_ = false;
  bool ended_ = false;
  std::thread reader_;
};
