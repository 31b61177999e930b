// Click to display: 20 reads each of "CH1读取" and "读取全部" against the simulator, paced at
// 9600 baud, in the window's real event loop. Goal: our overhead over the design's own waits
// no more than 10 ms median.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <random>

#include "bench_app.h"
#include "console/frmMain.h"
#include "serial/cComm.h"
#include "sim_process.h"

namespace {

constexpr int kReads = 20;
constexpr double kCharMs = 10 * 1000.0 / 9600;  // start, 8 data and 1 stop bit
constexpr int kRequestChars = 8;

// One read, in milliseconds from the click.
struct Read {
  double handler;    // the click handler returns (request written)
  double collected;  // the poll that brought the reply's last bytes
  double frameEnd;   // the port object reports the frame
  double decoded;    // the reply timer's tick has decoded the reply
  double shown;      // the box is painted with its value
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

class Bench {
 public:
  Bench() : sim_({"--steady"}) {
    setenv("TMX1808_PORTS", ("1=" + sim_.devicePath()).c_str(), 1);
    w_ = std::make_unique<frmMain>();
    w_->show();
    w_->findChild<QComboBox*>("ComboPort")->setCurrentIndex(0);
    auto* rate = w_->findChild<QComboBox*>("Combt");
    rate->setCurrentIndex(rate->findText("9600"));
    w_->findChild<QPushButton*>("cmdOpenPort")->click();
    w_->findChild<QLineEdit*>("Slaveaddr")->setText("1");
    // After the port object's own handler: the tick at which the collection grew.
    // These run after the window's own handlers of the same signals.
    QObject::connect(w_->findChild<QTimer*>("timerPCComm"), &QTimer::timeout, [this] {
      if (w_->comm()->DataLen() > lastLen_ && read_.frameEnd == 0) read_.collected = ms();
      lastLen_ = w_->comm()->DataLen();
    });
    QObject::connect(w_->comm(), &cComm::OnComm, [this] { read_.frameEnd = ms(); });
    QObject::connect(w_->replyTimer(), &QTimer::timeout, [this] { read_.decoded = ms(); });
  }
  bool open() const { return w_->comm()->PortOpen(); }

  // Clicks the button and runs the event loop until `box` has been painted with a value.
  Read click(const char* button, const char* box) {
    auto* target = w_->findChild<QLineEdit*>(box);
    QEventLoop loop;
    PaintWatch watch(target, [&] {
      read_.shown = ms();
      loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    read_ = {};
    clock_.start();
    w_->findChild<QPushButton*>(button)->click();
    read_.handler = ms();
    loop.exec();
    return read_;
  }

  // Lets the event loop run for ms milliseconds.
  static void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

 private:
  // Calls `done` at the first paint of the box once it holds something other than the blank.
  class PaintWatch : public QObject {
   public:
    PaintWatch(QLineEdit* box, std::function<void()> done) : box_(box), done_(std::move(done)) { box_->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && !box_->text().trimmed().isEmpty() && done_) std::exchange(done_, nullptr)();
      return false;
    }

   private:
    QLineEdit* box_;
    std::function<void()> done_;
  };

  double ms() const { return clock_.nsecsElapsed() / 1e6; }

  SimProcess sim_;
  std::unique_ptr<frmMain> w_;
  QElapsedTimer clock_;
  Read read_;
  int lastLen_ = 0;
};

void ClickToDisplay(benchmark::State& state, const char* button, const char* box, int replyChars) {
  Bench bench;
  if (!bench.open()) {
    state.SkipWithError("cannot open the simulator's line");
    return;
  }
  std::mt19937 rng(7);
  std::vector<double> total, toCollect, gap, tail, paint, overhead;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      bench.idle(100 + std::uniform_int_distribution(0, 49)(rng));  // a fresh phase of the 50 ms poll
      const Read r = bench.click(button, box);
      if (r.shown == 0) {
        state.SkipWithError("no value shown within 3 s");
        return;
      }
      total.push_back(r.shown);
      toCollect.push_back(r.collected);
      gap.push_back(r.frameEnd - r.collected);
      tail.push_back(r.decoded - r.frameEnd);
      paint.push_back(r.shown - r.decoded);
      // Ours: the click handler, and whatever the reply path adds to the 300 ms reply timer.
      overhead.push_back(r.handler + (r.shown - r.frameEnd - 300));
    }
  }
  const double line = (kRequestChars + replyChars) * kCharMs;
  state.counters["median_ms"] = Median(total);
  state.counters["min_ms"] = *std::min_element(total.begin(), total.end());
  state.counters["max_ms"] = *std::max_element(total.begin(), total.end());
  state.counters["budget_lo_ms"] = line + 100 + 300;
  state.counters["budget_hi_ms"] = line + 150 + 300;
  state.counters["over_budget_hi_ms"] = Median(total) - (line + 150 + 300);
  state.counters["to_collect_ms"] = Median(toCollect);
  state.counters["gap_ms"] = Median(gap);
  state.counters["to_decoded_ms"] = Median(tail);
  state.counters["paint_ms"] = Median(paint);
  state.counters["overhead_ms"] = Median(overhead);
  state.SetLabel("goal: overhead_ms <= 10 (median)");
}

void BM_ClickToDisplayCH1(benchmark::State& state) { ClickToDisplay(state, "Command41", "PT_T1", 7); }
void BM_ClickToDisplayAll(benchmark::State& state) { ClickToDisplay(state, "Command45", "PT_T18", 41); }
BENCHMARK(BM_ClickToDisplayCH1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickToDisplayAll)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
