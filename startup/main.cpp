// tmx1808-console: the TMX1808 commissioning console.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include "Module1.h"
#include "appearance.h"

namespace {

// Settings live under the executable's own name.
void nameApplication() {
  QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  QCoreApplication::setApplicationVersion(QStringLiteral(TMX_VERSION));
}

// Parsed before the window system is touched, so --help and --version also answer over ssh
// without a display. Exits for --help, --version and unknown options; gives --auto-search.
bool parseCommandLine(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  nameApplication();
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("TMX1808 温度变送模块调试软件"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption autoSearch(
      QStringLiteral("auto-search"),
      QStringLiteral("Search COM1 to COM16 at every baud rate for a module once the main window is shown."));
  parser.addOption(autoSearch);
  parser.process(app);
  return parser.isSet(autoSearch);
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool autoSearch = parseCommandLine(argc, argv);
  QApplication app(argc, argv);
  nameApplication();
  QApplication::setWindowIcon(AppIcon());
  Module1::Main(autoSearch);
  return QApplication::exec();
}
