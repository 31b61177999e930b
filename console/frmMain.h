// The console's main window: register commands, port panel, reply handling and traffic monitor.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class SioApi;
class cComm;
class cAutoComm;
struct CommandRow;

class frmMain : public QWidget {
  Q_OBJECT
 public:
  // Shows one message; the default opens a non-blocking message box over the window.
  using MessageFn = std::function<void(const QString& text, const QString& caption, QMessageBox::Icon icon)>;

  // What tests substitute; anything left empty takes the real thing.
  struct Services {
    MessageFn message;
    SioApi* sio = nullptr;                 // serial library of the port object
    std::function<std::int32_t()> tick;    // millisecond tick of the port object
  };

  // Builds the window and runs its load sequence (port object, port list, saved settings).
  explicit frmMain(QWidget* parent = nullptr);
  explicit frmMain(Services services, QWidget* parent = nullptr);
  ~frmMain() override;

  // Caption of message boxes that have none of their own.
  static QString AppTitle();
  // Window caption: "TMX1808 调试软件 <WEB ADDRESS> V1.0".
  static QString Caption();

  bool AllowMonitor = false;     // echo frames to the monitor; set at load
  std::int32_t RequestType = 0;  // code of the last request sent; -1 while an auto-search runs

  void SetButtonState();
  void SendHexCommand(const QString& text);
  void AddMonitorLine(const QString& text);
  // The monitor's text with CR LF line ends, as it reads.
  QString MonitorText() const;

  // Frame-complete event of the port object, and the tick of the reply timer.
  void oComm_OnComm();
  void Timer1_Timer();

  // Starts the port and baud-rate search, as Command1 (hidden) or Ctrl+F would.
  void startAutoSearch();

  cComm* comm() const { return oComm; }
  QTimer* replyTimer() const { return Timer1; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void ConnectCommands();
  void Form_Load();
  void RunCommand(const CommandRow& row);
  void ProcessReply();
  void ApplyBtRule();
  void cmdOpenPort_Click();
  void cmdClosePort_Click();
  void Command1_Click();
  cAutoComm* NewDetector();
  void oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
  void oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
  void oAC_RecvData(const std::vector<std::uint8_t>& Data, bool& isContinue);
  void oAC_AllOK();
  void ShowMessage(const QString& text, const QString& caption, QMessageBox::Icon icon);

  template <class T>
  T* Control(const char* name) const;

  Services services_;
  cComm* oComm = nullptr;
  cAutoComm* oAC = nullptr;
  std::vector<std::uint8_t> RecvBytes;

  QTimer* Timer1 = nullptr;
  QTimer* timerPCComm = nullptr;
  QPlainTextEdit* txtMonitor = nullptr;
  QComboBox* ComboPort = nullptr;
  QComboBox* Combt = nullptr;
  QComboBox* bt = nullptr;
  QPushButton* cmdOpenPort = nullptr;
  QPushButton* cmdClosePort = nullptr;
  QPushButton* Command1 = nullptr;
};
