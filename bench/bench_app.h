// What every console benchmark starts with: a Qt application that draws offscreen when there is
// no display, and a settings store of its own so the user's remembered port stays untouched.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

struct BenchApp {
  BenchApp(int& argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    app = std::make_unique<QApplication>(argc, argv);
  }
  QTemporaryDir config;
  std::unique_ptr<QApplication> app;
};

// main() of a console benchmark: the application above, then every benchmark registered.
inline int RunBenchmarks(int argc, char** argv) {
  BenchApp app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
