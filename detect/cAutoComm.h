// Searches for the serial port and baud rate at which a module answers: ports 1 to 16, on each
// the rates of BaudList from the slowest up, one probe per attempt. It has no port or timer of its
// own; it drives the owner's port object and a timer lent for the search, one step per tick.
//
// How an owner uses it (all on the UI thread):
//   1. Connect to StartDetect / EndDetect / RecvData / AllOK. RecvData and its isContinue answer need
//      a direct connection (the default for objects of one thread); set isContinue true to go on.
//   2. InitComm(&comm, &timer, BuildFrame("00 03 00 00 00 05")), then StartAutoDetect().
//      An owner's own handler on that timer must be connected before InitComm, so that it runs first
//      on each tick; it may stop the timer but must not start it while the search runs.
//   3. In the AllOK handler drop the detector with deleteLater(): AllOK is raised from inside the
//      detector's step, which must return before the object goes. By then the port is closed, the
//      timer is stopped at 300 ms and the detector no longer listens to either.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/codec.h"

class QTimer;
class cComm;

class cAutoComm : public QObject {
  Q_OBJECT
 public:
  explicit cAutoComm(QObject* parent = nullptr);

  // Closes the port, stops the timer at 300 ms, subscribes to both and keeps a copy of the probe.
  void InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff);
  // The first step comes one timer interval (300 ms) later.
  void StartAutoDetect();
  // The owner takes its port object and timer back (closing, or starting a new search): the search
  // stops at once, and a step that is letting events run right now ends without touching them.
  void Detach();

  std::int32_t ComPort() const { return ComPort_; }  // 17 after a search in which nothing answered
  std::int32_t Baudrate() const;                     // current rate; 0 while no attempt is current

  // One step of the search; the lent timer's tick runs it, tests may call it directly.
  void oTimer_Timer();
  // Frame complete on the port: take the answer 300 ms after the last one (none before the first
  // probe, nor while nothing has been collected since the probe).
  void oComm_OnComm();

  // The frame codec's operations, offered here as well.
  static void GetCRC(const Bytes& Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH);
  static bool CheckCRC(const Bytes& Data, std::int16_t Nums);
  static std::string GetHEXString(const Bytes& bData);
  static Bytes GetByteArrForHexString(std::string_view inHexString, std::string_view Delimiter);

  static constexpr std::array<std::int32_t, 11> BaudList = {300,   600,   1200,  2400,  4800,  9600,
                                                            19200, 38400, 56000, 57600, 115200};

 signals:
  void StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate);
  void EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK);
  // A CRC-valid answer came; raised before that attempt's EndDetect.
  void RecvData(const Bytes& Data, bool& isContinue);
  void AllOK();

 private:
  void nextAttempt();
  void waitExpired();
  void answerReceived();
  void noAnswer();              // EndDetect false, then the next attempt 10 ms later
  void finish();                // timer back to 300 ms, unsubscribe, AllOK
  void restartTimer(int ms);
  bool letEventsRun();          // false when the detector was dropped or detached meanwhile
  std::int32_t waitMs() const;  // probe time on the line at 10 bits a byte, times 4.5; at least 100

  cComm* oComm = nullptr;
  QTimer* oTimer = nullptr;
  std::int32_t DetectState = 0;  // 0 idle, 1 next attempt due, 2 waiting for an answer, 3 answer received
  std::int32_t BaudIndex = -1;
  std::int32_t ComPort_ = 0;
  Bytes ProbeFrame;
  Bytes ReplyBytes;
  bool ContinueScan = false;
  bool WaitExtended = false;  // the wait of this attempt was lengthened for an answer under way
  QMetaObject::Connection timerLink_;
  QMetaObject::Connection commLink_;
};
