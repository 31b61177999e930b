// Start-up: from the process start to the main window's first paint, with the real start
// procedure, splash and event loop. Each run is a new process: this program starts itself with
// the time of the fork, and the child reports when the window is painted. Goal: 1.5 s + at most 150 ms.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Module1.h"
#include "bench_app.h"
#include "pty_pair.h"

extern char** environ;

namespace {

constexpr int kRuns = 5;
constexpr const char* kStartedEnv = "TMX_BENCH_STARTED_NS";

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// The child: the console's start, then the time of the main window's first paint on stdout.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(long long startedNs) : started_(startedNs) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("frmMain")) {
      std::printf("%.3f\n", (MonotonicNs() - started_) / 1e6);
      std::fflush(stdout);
      std::_Exit(0);
    }
    return false;
  }

 private:
  long long started_;
};

int RunChild(int argc, char** argv, long long startedNs) {
  BenchApp app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tmx1808-console"));
  FirstPaint watch(startedNs);
  app.app->installEventFilter(&watch);
  Module1::Main();
  return QApplication::exec();
}

// Starts this program as a child and gives the milliseconds it reports, or -1.
double RunOnce(const char* self) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string started = std::string(kStartedEnv) + "=" + std::to_string(MonotonicNs());
  std::vector<char*> env{const_cast<char*>(started.c_str())};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  char* args[] = {const_cast<char*>(self), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, args, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char buf[64] = {};
  const ssize_t n = rc == 0 ? read(out[0], buf, sizeof buf - 1) : -1;
  close(out[0]);
  if (rc == 0) waitpid(pid, nullptr, 0);
  return n > 0 ? std::atof(buf) : -1;
}

std::string self;

void BM_StartToMainWindow(benchmark::State& state) {
  Pty line;  // one port in the list, as on a machine with an adapter
  setenv("TMX1808_PORTS", ("1=" + line.path()).c_str(), 1);
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const double t = RunOnce(self.c_str());
      if (t < 0) {
        state.SkipWithError("the child did not report");
        return;
      }
      ms.push_back(t);
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
  state.counters["max_ms"] = ms.back();
  state.counters["over_1500_ms"] = ms[ms.size() / 2] - 1500;
  state.SetLabel("goal: over_1500_ms <= 150 (median of 5 starts)");
}
BENCHMARK(BM_StartToMainWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (const char* started = std::getenv(kStartedEnv)) return RunChild(argc, argv, std::atoll(started));
  self = argv[0];
  return RunBenchmarks(argc, argv);  // the children inherit its settings directory and platform
}
