// The timed splash window: a picture and a strip with the product line and the maker's link.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QTimer;

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr);

  QTimer* Timer1;
  QGroupBox* Frame1;
  QLabel* Label1;
  QLabel* labURL;

  // 100 ms ticks counted so far; back to 0 when the timer closes the window.
  int SplashTicks = 0;

  // Handlers, public so that tests can step them without waiting.
  void Timer1_Timer();
  void Form_Activate();
  void Form_Click();
  void labURL_MouseMove();
  void Frame1_MouseMove();
  void labURL_Click();

 signals:
  // The holder shows the main window (not modal) on this.
  void showMainWindow();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void openMainWindow();
  void setLinkColour(const QColor& colour);
  QPixmap picture_;
};
