// tmx1808-console: the TMX1808 commissioning console.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include "Module1.h"
#include "appearance.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Settings live under the executable's own name.
  QApplication::setApplicationName(QFileInfo(QApplication::applicationFilePath()).completeBaseName());
  QApplication::setApplicationVersion(QStringLiteral(TMX_VERSION));
  QApplication::setWindowIcon(AppIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("TMX1808 温度变送模块调试软件"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption autoSearch(
      QStringLiteral("auto-search"),
      QStringLiteral("Search COM1 to COM16 at every baud rate for a module once the main window is shown."));
  parser.addOption(autoSearch);
  parser.process(app);

  Module1::Main(parser.isSet(autoSearch));
  return QApplication::exec();
}
