// tmx1808-render <folder>: saves the main window (COM1 at 9600 picked) and the splash to
// main-window.png and splash.png. Runs without a display (QT_QPA_PLATFORM=offscreen).
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "Module1.h"
#include "frmMain.h"
#include "frmSplash.h"

namespace {

bool save(QWidget& w, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  if (!w.grab().save(path)) {
    std::fprintf(stderr, "tmx1808-render: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tmx1808-render <folder>\n");
    return 2;
  }
  // A fresh settings store and three stand-in ports, so the picture does not depend on the machine.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QByteArray ports;
  for (int n = 1; n <= 3; ++n) {
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
      std::perror("tmx1808-render: openpty");
      return 1;
    }
    ports += QByteArray::number(n) + '=' + name + ';';  // both ends stay open until exit
  }
  qputenv("TMX1808_PORTS", ports);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tmx1808-console"));
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(".")) {
    std::fprintf(stderr, "tmx1808-render: cannot create %s\n", argv[1]);
    return 1;
  }

  Module1::SplashTimerOn = false;  // a still picture: no timed sequence
  frmSplash splash;
  splash.show();
  frmMain main;
  main.findChild<QComboBox*>("ComboPort")->setCurrentIndex(0);
  main.findChild<QComboBox*>("Combt")->setCurrentText("9600");
  main.show();
  QApplication::processEvents();
  return save(main, dir, "main-window.png") && save(splash, dir, "splash.png") ? 0 : 1;
}
