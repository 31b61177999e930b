// Idle cost: the shown window with its port open on a silent line, 10 s of its event loop.
// Goal: CPU time at most 0.5 % of one core. Also the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "bench_app.h"
#include "console/frmMain.h"
#include "pty_pair.h"
#include "serial/cComm.h"

namespace {

constexpr int kIdleMs = 10'000;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_IdleWithPortOpen(benchmark::State& state) {
  Pty line;  // the far end stays silent
  setenv("TMX1808_PORTS", ("1=" + line.path()).c_str(), 1);
  frmMain w;
  w.show();
  w.findChild<QComboBox*>("ComboPort")->setCurrentIndex(0);
  w.findChild<QComboBox*>("Combt")->setCurrentIndex(5);  // 9600
  w.findChild<QPushButton*>("cmdOpenPort")->click();
  if (!w.comm()->PortOpen()) {
    state.SkipWithError("cannot open the pty");
    return;
  }
  QEventLoop settle;
  QTimer::singleShot(500, &settle, &QEventLoop::quit);  // first paints and layout out of the way
  settle.exec();
  double cpu = 0, wallMs = 0;
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    const double before = CpuMs();
    QEventLoop loop;
    QTimer::singleShot(kIdleMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    cpu = CpuMs() - before;
    wallMs = wall.nsecsElapsed() / 1e6;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["cpu_ms"] = cpu;
  state.counters["idle_ms"] = wallMs;
  state.counters["cpu_percent"] = 100 * cpu / wallMs;
  state.counters["peak_rss_MiB"] = usage.ru_maxrss / 1024.0;
  state.SetLabel("goal: cpu_percent <= 0.5");
}
BENCHMARK(BM_IdleWithPortOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
