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

struct Options {
  QCommandLineOption help, version, autoSearch;
};

Options describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("TMX1808 温度变送模块调试软件"));
  // Qt's own options are single-dash words (-platform, -reverse); read as letters they would
  // hold -h or -v.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption autoSearch(
      QStringLiteral("auto-search"),
      QStringLiteral("Search COM1 to COM16 at every baud rate for a module once the main window is shown."));
  parser.addOption(autoSearch);
  return {help, version, autoSearch};
}

// Answered before the window system is touched, so --help and --version also work over ssh
// without a display. Qt's own options are still in the arguments here, so unknown ones are
// not refused yet.
void answerHelpOrVersion(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  nameApplication();
  QCommandLineParser parser;
  const Options o = describe(parser);
  parser.parse(app.arguments());
  if (parser.isSet(o.help)) parser.showHelp();
  if (parser.isSet(o.version)) parser.showVersion();
}

// After QApplication has taken out its own options: exits on an unknown one; gives --auto-search.
bool parseCommandLine(const QApplication& app) {
  QCommandLineParser parser;
  const Options o = describe(parser);
  parser.process(app);
  return parser.isSet(o.autoSearch);
}

}  // namespace

int main(int argc, char* argv[]) {
  answerHelpOrVersion(argc, argv);
  QApplication app(argc, argv);
  nameApplication();
  const bool autoSearch = parseCommandLine(app);
  QApplication::setWindowIcon(AppIcon());
  Module1::Main(autoSearch);
  return QApplication::exec();
}
