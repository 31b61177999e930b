// tmx1808-sim: a TMX1808 module on a pty (or a real serial device) for the console to talk to.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "line.h"
#include "options.h"
#include "server.h"

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// Replaces an older link at path, but never a file that is not a symlink.
bool MakeLink(const std::string& path, const std::string& target) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "tmx1808-sim: %s exists and is not a symlink\n", path.c_str());
      return false;
    }
    unlink(path.c_str());
  }
  if (symlink(target.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "tmx1808-sim: symlink %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Removes the link only while it still points where we made it point.
void RemoveLink(const std::string& path, const std::string& target) {
  char buf[4096];
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  tmxsim::SimArgs args;
  std::string error;
  if (!tmxsim::ParseArgs(argc, argv, args, error)) {
    std::fprintf(stderr, "tmx1808-sim: %s\n%s", error.c_str(), tmxsim::kUsage);
    return 2;
  }
  if (args.help) {
    std::fputs(tmxsim::kUsage, stdout);
    return 0;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (args.log) args.server.log = stdout;

  // The signals stay blocked except inside the server's wait, so none is lost between checks.
  sigset_t stopSignals, waitMask;
  sigemptyset(&stopSignals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
  sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitMask, s);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int lineFd = -1;
  std::string consolePath;
  tmxsim::Pty pty;
  if (!args.device.empty()) {
    lineFd = open(args.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (lineFd < 0 || !tmxsim::ConfigureLine(lineFd, args.module.line)) {
      std::fprintf(stderr, "tmx1808-sim: %s: %s\n", args.device.c_str(), std::strerror(errno));
      return 1;
    }
    consolePath = args.device;
  } else {
    if (!tmxsim::OpenPty(args.module.line, pty, error)) {
      std::fprintf(stderr, "tmx1808-sim: %s\n", error.c_str());
      return 1;
    }
    lineFd = pty.master;
    consolePath = pty.slavePath;
  }
  if (!args.link.empty() && !MakeLink(args.link, consolePath)) return 1;

  tmxsim::Module module(args.module);
  tmxsim::Server server(lineFd, module, args.server);
  bool ok = server.Ready();
  if (!ok) {
    std::fprintf(stderr, "tmx1808-sim: cannot set up libmodbus: %s\n", std::strerror(errno));
  } else {
    std::printf("%s\n", consolePath.c_str());
    std::fflush(stdout);
    ok = server.Run(gStop, waitMask);
  }
  if (!args.link.empty()) RemoveLink(args.link, consolePath);
  close(lineFd);
  if (pty.slave >= 0) close(pty.slave);
  return ok ? 0 : 1;
}
