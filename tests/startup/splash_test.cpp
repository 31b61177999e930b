/*
 * Checks the splash window's layout, its timed hand-over to the main window and its web link, then
 * the filter that decides which addresses reach the desktop. The tests call the timer's handler
 * directly, so ticks pass without waiting: tick 15 asks for the main window and tick 20 closes the
 * splash. A signal spy counts those requests. Module1::SplashTimerOn is global state that outlives
 * a test, so the fixture sets it before showing each new splash. Tests that open addresses, or
 * click where one could open, first create a recorder that catches them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <set>

#include "ModOpenFile.h"
#include "Module1.h"
#include "SplashPicture.h"
#include "frmSplash.h"

namespace {

// Takes the desktop's open calls so that no browser starts during the tests.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // URL handlers belong to the whole process and hold this object as receiver, so the destructor
  // has to remove each one set here. The list also covers schemes that must be refused: if one got
  // through, it would be recorded and fail the test.
  UrlRecorder() {
    for (const char* scheme : {"http", "https", "file", "ftp", "mailto", "javascript"})
      QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~UrlRecorder() override {
    for (const char* scheme : {"http", "https", "file", "ftp", "mailto", "javascript"})
      QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> opened;
 public slots:
  // Qt calls this by the name given to setUrlHandler, so it must stay a slot called open that
  // takes a QUrl.
  void open(const QUrl& url) { opened.append(url); }
};

class SplashTest : public ::testing::Test {
 protected:
  // The splash as the start procedure shows it.
  void SetUp() override {
    // A test that got as far as tick 15 leaves this false.
    Module1::SplashTimerOn = true;
    splash.show();
  }

  // Use this only up to tick 19. The twentieth tick sets SplashTicks back to 0, so a loop waiting
  // for 20 would not end; tests make that last call themselves.
  void stepTo(int tick) {
    while (splash.SplashTicks < tick) splash.Timer1_Timer();
  }

  // The point lies inside the 800 by 641 picture, well above the strip that starts at y 642.
  void clickPicture() { QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(400, 300)); }

  // Sends a hover move, with no button held, straight to the widget, so the result does not depend
  // on where the real pointer is.
  void moveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }

  QColor linkColour() const { return splash.labURL->palette().color(QPalette::WindowText); }

  frmSplash splash;
  // Must be declared after splash, because members are built in order and the spy connects to it.
  QSignalSpy showMain{&splash, &frmSplash::showMainWindow};
};

TEST_F(SplashTest, LayoutAndTexts) {
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash.windowType(), Qt::Tool);  // kept out of the task bar
  // Qt clears this attribute for tool windows, so the splash has to set it explicitly if its
  // closing is to count towards quitting the application.
  EXPECT_TRUE(splash.testAttribute(Qt::WA_QuitOnClose));
  EXPECT_EQ(splash.size(), QSize(801, 712));
  EXPECT_EQ(splash.minimumSize(), splash.maximumSize());

  EXPECT_EQ(splash.Frame1->title(), "版权信息");
  EXPECT_EQ(splash.Frame1->geometry(), QRect(0, 642, 802, 67));
  EXPECT_EQ(splash.Label1->geometry(), QRect(9, 18, 484, 19));
  EXPECT_EQ(splash.Label1->text(), "TMX1808 温度变送模块调试软件 云岭测控仪表厂 V1.0");

  EXPECT_EQ(splash.labURL->text(), TMX_WEB_ADDRESS);
  EXPECT_EQ(splash.labURL->pos(), QPoint(346, 36));
  EXPECT_GE(splash.labURL->width(), 144);
  // The label may grow beyond 144 pixels, because the address must fit whatever font is really in
  // use.
  EXPECT_GE(splash.labURL->width(), splash.labURL->sizeHint().width());
  EXPECT_TRUE(splash.labURL->alignment() & Qt::AlignRight);

  for (QWidget* w : {static_cast<QWidget*>(splash.Label1), static_cast<QWidget*>(splash.labURL)}) {
    EXPECT_EQ(w->font().families().value(0), "宋体") << w->objectName().toStdString();
    EXPECT_EQ(w->font().pointSize(), 9) << w->objectName().toStdString();
  }
  EXPECT_EQ(splash.Timer1->interval(), 100);
}

// Showing the window is what starts the timer; a splash that was only constructed does not count
// ticks.
TEST_F(SplashTest, TimerStopped_UntilShown) {
  frmSplash fresh;
  EXPECT_FALSE(fresh.Timer1->isActive());
  EXPECT_TRUE(splash.Timer1->isActive());
}

TEST_F(SplashTest, PictureIsDrawnArtworkOfTheGivenSize) {
  const QImage picture = SplashPicture();
  EXPECT_EQ(picture.size(), QSize(800, 641));
  std::set<QRgb> colours;
  // Looks at every third pixel in both directions, 267 by 214 samples. More than 1000 distinct
  // colours rules out a blank or flatly filled image.
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 1000u);
}

// At 100 ms a tick, the main window is due after 1.5 seconds and the splash goes after 2. Both are
// open in between, and the request must be made exactly once.
TEST_F(SplashTest, ShowsMainWindowAtTick15_ClosesAtTick20) {
  stepTo(14);
  EXPECT_EQ(showMain.count(), 0);
  EXPECT_TRUE(Module1::SplashTimerOn);

  stepTo(15);
  EXPECT_EQ(showMain.count(), 1);
  EXPECT_FALSE(Module1::SplashTimerOn);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_TRUE(splash.Timer1->isActive());

  stepTo(19);
  EXPECT_TRUE(splash.isVisible());
  splash.Timer1_Timer();
  EXPECT_EQ(showMain.count(), 1);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
  EXPECT_EQ(splash.SplashTicks, 0);
}

// The click stops the timer, so tick 15 will never come. The click itself has to ask for the main
// window, or the program would be left without one.
TEST_F(SplashTest, ClickOnPicture_BeforeMainWindow_ShowsItAndCloses) {
  stepTo(5);
  clickPicture();
  EXPECT_EQ(showMain.count(), 1);
  EXPECT_FALSE(Module1::SplashTimerOn);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
}

TEST_F(SplashTest, ClickOnPicture_AfterMainWindow_OnlyCloses) {
  stepTo(17);
  clickPicture();
  EXPECT_EQ(showMain.count(), 1);  // the one at tick 15
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.Timer1->isActive());
}

// The recorder is needed because one of the clicks lands on the link and opens its address.
TEST_F(SplashTest, ClicksOnTheStripAndItsLabels_DoNotClose) {
  UrlRecorder recorder;
  for (QWidget* w : {static_cast<QWidget*>(splash.Frame1), static_cast<QWidget*>(splash.Label1),
                     static_cast<QWidget*>(splash.labURL)}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(splash.isVisible()) << w->objectName().toStdString();
  }
  EXPECT_EQ(showMain.count(), 0);
  EXPECT_TRUE(splash.Timer1->isActive());
}

// Activation at tick 10 must not stop the timer, since the main window is still to come. After
// tick 15 it does, so the closing at tick 20 no longer happens.
TEST_F(SplashTest, Activation_StopsTimerOnceMainWindowShown) {
  QEvent activate(QEvent::WindowActivate);
  stepTo(10);
  QApplication::sendEvent(&splash, &activate);
  EXPECT_TRUE(splash.Timer1->isActive());

  stepTo(15);
  QApplication::sendEvent(&splash, &activate);
  EXPECT_FALSE(splash.Timer1->isActive());
  EXPECT_TRUE(splash.isVisible());  // open until its picture is clicked

  clickPicture();
  EXPECT_FALSE(splash.isVisible());
  EXPECT_EQ(showMain.count(), 1);
}

// The strip's own mouse move is what resets the colour, and a second pass over the link shows that
// the change can be repeated.
TEST_F(SplashTest, LinkTurnsBlueUnderMouse_BlackOverStrip) {
  moveOver(splash.labURL);
  EXPECT_EQ(linkColour(), QColor(0, 0, 255));
  moveOver(splash.Frame1);
  EXPECT_EQ(linkColour(), QColor(Qt::black));
  moveOver(splash.labURL);
  EXPECT_EQ(linkColour(), QColor(0, 0, 255));
}

TEST_F(SplashTest, LinkClick_OpensMakersAddress_SplashRunsOn) {
  UrlRecorder recorder;
  stepTo(3);
  QTest::mouseClick(splash.labURL, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0], QUrl("http://" TMX_WEB_ADDRESS));
  EXPECT_TRUE(splash.isVisible());
  EXPECT_TRUE(splash.Timer1->isActive());
}

TEST(OpenURL, OnlyWebAddressesReachTheDesktop) {
  UrlRecorder recorder;
  const struct {
    const char* target;
    const char* opened;  // nullptr: refused
  } cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"  www.example.com ", "http://www.example.com"},
      {"https://example.com/tmx?x=1", "https://example.com/tmx?x=1"},
      {"HTTP://EXAMPLE.COM", "http://example.com"},
      {"file:///etc/passwd", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"ftp://example.com", nullptr},
      {"mailto:sales@example.com", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    recorder.opened.clear();
    ModOpenFile::OpenURL(QString::fromUtf8(c.target));
    if (c.opened) {
      ASSERT_EQ(recorder.opened.size(), 1) << c.target;
      EXPECT_EQ(recorder.opened[0], QUrl(c.opened)) << c.target;
    } else {
      EXPECT_TRUE(recorder.opened.isEmpty()) << c.target;
    }
  }
}

}  // namespace

#include "splash_test.moc"
