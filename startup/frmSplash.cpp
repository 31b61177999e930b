#include "frmSplash.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "ModOpenFile.h"
#include "Module1.h"
#include "SplashPicture.h"
#include "appearance.h"
#include "layout.h"

namespace {

// Design geometry is in twips.
QRect twips(int left, int top, int width, int height) {
  return layout::TwipsToPx(QRect(left, top, width, height));
}

constexpr int kShowMainTick = 15;   // 1.5 s
constexpr int kCloseTick = 20;      // 2 s

}  // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      Timer1(new QTimer(this)),
      Frame1(new QGroupBox(QStringLiteral("版权信息"), this)),
      Label1(new QLabel(Frame1)),
      labURL(new QLabel(Frame1)),
      picture_(QPixmap::fromImage(SplashPicture())) {
  setObjectName("frmSplash");
  // A tool window keeps out of the task bar; it still counts as an open window for quitting.
  setAttribute(Qt::WA_QuitOnClose, true);
  setFixedSize(twips(0, 0, 12015, 10680).size());

  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  Timer1->setTimerType(Qt::PreciseTimer);  // 15 coarse ticks could add 75 ms to the start
  connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

  Frame1->setObjectName("Frame1");
  Frame1->setGeometry(twips(0, 9630, 12030, 1005));
  Frame1->setFont(SongFont(9));
  // The strip keeps its clicks: only the picture closes the window.
  Frame1->setAttribute(Qt::WA_NoMousePropagation);
  Frame1->setMouseTracking(true);
  Frame1->installEventFilter(this);

  Label1->setObjectName("Label1");
  Label1->setGeometry(twips(135, 270, 7260, 285));
  Label1->setFont(SongFont(9));

  labURL->setObjectName("labURL");
  labURL->setFont(SongFont(9));
  labURL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  labURL->setCursor(Qt::PointingHandCursor);
  labURL->setMouseTracking(true);
  labURL->installEventFilter(this);
  labURL->setText(QStringLiteral(TMX_WEB_ADDRESS));
  const QRect url = twips(5190, 540, 2160, 180);
  labURL->setGeometry(QRect(url.topLeft(), url.size().expandedTo(labURL->sizeHint())));

  // Form load.
  Label1->setText(QStringLiteral("TMX1808 温度变送模块调试软件 云岭测控仪表厂") + " " + "V1.0");

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::Timer1_Timer() {
  ++SplashTicks;
  if (SplashTicks == kShowMainTick) {
    openMainWindow();
  } else if (SplashTicks == kCloseTick) {
    Timer1->stop();
    SplashTicks = 0;
    close();
  }
}

void frmSplash::Form_Activate() {
  if (Module1::SplashTimerOn)
    Timer1->start();
  else
    Timer1->stop();
}

void frmSplash::Form_Click() {
  Timer1->stop();
  // Skipping the splash early must still bring up the console, not end the program.
  // SplashTimerOn stays true exactly until the main window has been shown.
  if (Module1::SplashTimerOn) openMainWindow();
  close();
}

void frmSplash::labURL_MouseMove() { setLinkColour(QColor(0, 0, 255)); }

void frmSplash::Frame1_MouseMove() { setLinkColour(Qt::black); }

void frmSplash::setLinkColour(const QColor& colour) {
  QPalette pal = labURL->palette();
  pal.setColor(QPalette::WindowText, colour);
  labURL->setPalette(pal);
}

void frmSplash::labURL_Click() { ModOpenFile::OpenURL(labURL->text()); }

void frmSplash::openMainWindow() {
  Module1::SplashTimerOn = false;
  emit showMainWindow();
}

bool frmSplash::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QWidget::event(e);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* e) {
  const auto type = e->type();
  if (watched == labURL) {
    if (type == QEvent::MouseMove) {
      labURL_MouseMove();
      return true;
    }
    if (type == QEvent::MouseButtonRelease) {
      const auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton && labURL->rect().contains(me->position().toPoint()))
        labURL_Click();
      return true;
    }
  } else if (watched == Frame1 && type == QEvent::MouseMove) {
    Frame1_MouseMove();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void frmSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void frmSplash::showEvent(QShowEvent* e) {
  // Where the platform does not activate a newly shown window, the timer still starts with it.
  if (!e->spontaneous()) Form_Activate();
  QWidget::showEvent(e);
}

void frmSplash::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Form_Click();
}
