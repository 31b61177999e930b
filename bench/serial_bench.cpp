// The port list over 100 numbers (goal: under 100 ms) and heap allocations in the poll tick
// (goal: none).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "alloc_count.h"
#include "cComm.h"
#include "pty_pair.h"

namespace {

// Sets or unsets TMX1808_PORTS for one benchmark and puts back what was there.
class PortsEnv {
 public:
  explicit PortsEnv(const std::optional<std::string>& portMap) {
    if (const char* old = std::getenv("TMX1808_PORTS")) saved_ = old;
    if (portMap) setenv("TMX1808_PORTS", portMap->c_str(), 1);
    else unsetenv("TMX1808_PORTS");
    sio_refreshPortMap();
  }
  ~PortsEnv() {
    if (saved_) setenv("TMX1808_PORTS", saved_->c_str(), 1);
    else unsetenv("TMX1808_PORTS");
    sio_refreshPortMap();
  }

 private:
  std::optional<std::string> saved_;
};

void portList(benchmark::State& state, cComm& comm) {
  std::vector<std::int32_t> list;
  std::int32_t count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(count = comm.GetComPortList(list));
  state.counters["ports"] = count;
  state.SetLabel("goal: under 100 ms");
}

void BM_PortListDefaultDiscovery(benchmark::State& state) {
  PortsEnv env(std::nullopt);
  cComm comm;
  portList(state, comm);
}
BENCHMARK(BM_PortListDefaultDiscovery)->Unit(benchmark::kMillisecond);

void BM_PortListFourPtys(benchmark::State& state) {
  std::array<Pty, 4> lines;
  std::string portMap;
  for (std::size_t i = 0; i < lines.size(); ++i) portMap += std::to_string(i + 1) + "=" + lines[i].path() + ";";
  PortsEnv env(portMap);
  cComm comm;
  portList(state, comm);
}
BENCHMARK(BM_PortListFourPtys)->Unit(benchmark::kMillisecond);

// 10,000 poll ticks over a real pty, bytes arriving on three ticks of every six so frames end.
void BM_PollTickAllocations(benchmark::State& state) {
  Pty line;
  PortsEnv env("1=" + line.path());
  std::int32_t now = 0;
  cComm comm(systemSio(), [&] { return now; });
  QTimer timer;
  comm.InitObject(&timer);
  if (comm.OpenComm(1, 9600, 0, 0) != 0) {
    state.SkipWithError("cannot open the pty");
    return;
  }
  bool frameEnded = false;
  QObject::connect(&comm, &cComm::OnComm, [&] { frameEnded = true; });
  const std::vector<std::uint8_t> piece(16, 0x5A);
  long allocations = 0, ticks = 0, frames = 0;
  for (auto _ : state) {
    if (ticks % 6 < 3) line.send(piece);
    const long before = heapAllocations();
    comm.pollTick();
    allocations += heapAllocations() - before;
    if (frameEnded) {  // the owner's part, outside the tick
      frameEnded = false;
      ++frames;
      benchmark::DoNotOptimize(comm.GetData());
    }
    ++ticks;
    now += 50;
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["frames"] = static_cast<double>(frames);
  state.SetLabel("goal: 0 allocations");
}
BENCHMARK(BM_PollTickAllocations)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the lent poll timer needs one
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
