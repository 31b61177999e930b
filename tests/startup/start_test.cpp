/*
 * Runs the real start procedure from Module1::Main, through the splash ticks, to the visible main
 * window, and checks that both windows are freed after closing. Ticks are made by calling the
 * timer handler, and deferred deletions are run by hand because no event loop is running. The last
 * test instead starts the built console as a separate process and checks its command-line answers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "Module1.h"
#include "frmMain.h"
#include "frmSplash.h"

namespace {

// Counts only visible windows, so one that is closed but not yet deleted does not appear.
QList<frmMain*> shownMainWindows() {
  QList<frmMain*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<frmMain*>(w); m && m->isVisible()) found.append(m);
  return found;
}

// Outside an event loop, deleteLater takes effect only when this event type is sent explicitly.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class StartTest : public ::testing::Test {
 protected:
  // Clears windows left by a test, also after a failed assertion, so that the next one starts with
  // none.
  void TearDown() override {
    QApplication::closeAllWindows();
    runDeferredDeletes();
  }
  void stepTo(int tick) {
    while (splash->SplashTicks < tick) splash->Timer1_Timer();
  }
  // Becomes null when the splash is deleted, which is how the tests see that it was freed.
  QPointer<frmSplash> splash;
};

TEST_F(StartTest, SplashThenMainWindow_BothFreedWhenClosed) {
  splash = Module1::Main();
  EXPECT_TRUE(Module1::SplashTimerOn);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_TRUE(shownMainWindows().isEmpty());

  stepTo(15);
  const QList<frmMain*> mains = shownMainWindows();
  ASSERT_EQ(mains.size(), 1);
  QPointer<frmMain> main = mains[0];
  EXPECT_TRUE(splash->isVisible());

  stepTo(19);
  splash->Timer1_Timer();
  runDeferredDeletes();
  EXPECT_TRUE(splash.isNull());
  ASSERT_FALSE(main.isNull());
  EXPECT_TRUE(main->isVisible());

  main->close();
  runDeferredDeletes();
  EXPECT_TRUE(main.isNull());
}

TEST_F(StartTest, EarlyClickOnSplash_StillBringsUpTheConsole) {
  splash = Module1::Main();
  stepTo(4);
  QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(400, 300));
  runDeferredDeletes();
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(shownMainWindows().size(), 1);
}

TEST_F(StartTest, AutoSearch_StartsOnceTheMainWindowIsShown) {
  for (const bool autoSearch : {false, true}) {
    splash = Module1::Main(autoSearch);
    stepTo(15);
    const QList<frmMain*> mains = shownMainWindows();
    ASSERT_EQ(mains.size(), 1);
    EXPECT_EQ(mains[0]->RequestType, autoSearch ? -1 : 0) << "autoSearch " << autoSearch;
    // The first round's window must be gone, or the second would find two.
    QApplication::closeAllWindows();
    runDeferredDeletes();
  }
}

struct CommandLineCase {
  QStringList args;
  int exitCode;
  const char* inOutput;
};

// Run as over ssh: no display and no platform chosen, so the answers must come before any window.
TEST(ConsoleCommandLine, HelpVersionAndUnknownOptionsWithoutADisplay) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removed from the child's environment only; the test program keeps its own platform.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  const CommandLineCase cases[] = {
      {{"--version"}, 0, "tmx1808-console 1.0"},
      {{"--help"}, 0, "--auto-search"},
      // Qt's own options go to Qt (also those whose letters include -h or -v); only the rest is ours.
      {{"-platform", "offscreen", "--no-such-option"}, 1, "Unknown option 'no-such-option'"},
      {{"-platformtheme", "x", "-reverse", "--version"}, 0, "tmx1808-console 1.0"},
  };
  for (const auto& c : cases) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(CONSOLE_EXE, c.args);
    // A console that opened a window and waited would fail here after 20 seconds instead of
    // hanging the test run.
    ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString();
    // Both streams are joined, so a case need not say which one carries its answer.
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(output.contains(c.inOutput)) << output.toStdString();
  }
}

}  // namespace
