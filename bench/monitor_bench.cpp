// Traffic monitor: 100,000 lines through AddMonitorLine on the shown window, events and paints
// running between lines as they do when frames are echoed. Goal: the last 10,000-line block
// takes no more than 1.5 x the first.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "bench_app.h"
#include "console/frmMain.h"

namespace {

constexpr int kLines = 100'000;
constexpr int kBlock = 10'000;

void BM_MonitorLines(benchmark::State& state) {
  frmMain::Services quiet;
  quiet.message = [](const QString&, const QString&, QMessageBox::Icon) {};  // "未发现串口!" without a box
  frmMain w(quiet);
  w.show();
  QApplication::processEvents();
  // Echo lines as the window writes them, a request and its reply in turn.
  const QString lines[] = {QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02"), QStringLiteral("接收: \r\n01 03 02 00 EB F8 0B")};
  std::vector<double> blockMs;
  for (auto _ : state) {
    QElapsedTimer block;
    block.start();
    for (int i = 0; i < kLines; ++i) {
      w.AddMonitorLine(lines[i % 2]);
      QApplication::processEvents();
      if ((i + 1) % kBlock == 0) {
        blockMs.push_back(block.nsecsElapsed() / 1e6);
        block.restart();
      }
    }
  }
  for (std::size_t b = 0; b < blockMs.size(); ++b) state.counters[(b < 9 ? "block0" : "block") + std::to_string(b + 1) + "_ms"] = blockMs[b];
  state.counters["last_over_first"] = blockMs.back() / blockMs.front();
  state.SetLabel("goal: last_over_first <= 1.5");
}
BENCHMARK(BM_MonitorLines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("TMX1808_PORTS", "", 1);  // no port list to probe: only the monitor is measured
  return RunBenchmarks(argc, argv);
}
