/*
 * Runs the simulator as a child process and collects its standard output on a reader thread. The
 * first line is the device path, which the constructor waits for; later lines go to a list guarded
 * by the mutex. Stopping ends the child first, which lets the reader reach end of file and be
 * joined.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

const char* SimProcess::binaryPath() { return TMX_SIM_PATH; }

SimProcess::SimProcess(std::vector<std::string> extraArgs) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args{binaryPath()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in args, which must stay unchanged until execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A test that crashes must not leave its simulator behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would come, so the changed
    // parent id is checked here.
    if (getppid() != parent) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held a write end, the reader would never see end of file and the join in
  // stop() would hang.
  close(out[1]);
  reader_ = std::thread([this, fd = out[0]] { readOutput(fd); });

  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [this] { return pathSeen_ || ended_; });
  if (!pathSeen_) {
    // stop() joins the reader, which needs this mutex to set ended_.
    lock.unlock();
    stop();
    throw std::runtime_error(std::string("tmx1808-sim did not start: ") + binaryPath());
  }
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::readOutput(int fd) {
  std::string pending;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n < 0) continue;
    pending.append(buf, static_cast<std::size_t>(n));
    std::size_t eol;
    // A read may end mid-line: "/dev/pts/7\nab" yields the path and keeps "ab" pending for the
    // next read.
    while ((eol = pending.find('\n')) != std::string::npos) {
      std::lock_guard lock(mutex_);
      if (!pathSeen_) {
        devicePath_ = pending.substr(0, eol);
        pathSeen_ = true;
      } else {
        lines_.push_back(pending.substr(0, eol));
      }
      pending.erase(0, eol + 1);
      changed_.notify_all();
    }
  }
  close(fd);
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

std::vector<std::string> SimProcess::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool SimProcess::waitForLine(const std::string& text, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  auto found = [&] {
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  // ended_ cuts the wait short once no more output can come; the list is then searched one last
  // time.
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return found() || ended_; });
  return found();
}

int SimProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // A simulator that does not end on SIGTERM is killed, so a test never waits on it for good.
    int status = 0;
    pid_t done = 0;
    // 500 polls 10 ms apart give about 5 s.
    for (int i = 0; i < 500 && done == 0; ++i) {
      done = waitpid(pid_, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (done < 0 && errno == EINTR) done = 0;
    }
    if (done <= 0) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
  }
  if (reader_.joinable()) reader_.join();
  return exitCode_;
}
