#include "detect/cAutoComm.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "serial/cComm.h"

namespace {
constexpr std::int32_t kLastPort = 16;
constexpr std::int32_t kLastBaudIndex = static_cast<std::int32_t>(cAutoComm::BaudList.size()) - 1;
constexpr int kAnswerSettleMs = 300;  // answer taken this long after the last frame-complete event
constexpr int kPauseMs = 10;          // between attempts
constexpr int kMinWaitMs = 100;
constexpr int kFrameEndMs = 300;      // room for the port object to see an answer under way end
constexpr std::int32_t kRateNotInTable = 3;  // OpenComm status: the port object has no code for the rate
}  // namespace

cAutoComm::cAutoComm(QObject* parent) : QObject(parent) {}

void cAutoComm::InitComm(cComm* oFrmComm, QTimer* oFrmTimer, const Bytes& arrSendBuff) {
  oFrmComm->CloseComm();
  oFrmTimer->stop();
  oFrmTimer->setInterval(kAnswerSettleMs);

  disconnect(timerLink_);
  disconnect(commLink_);
  oComm = oFrmComm;
  oTimer = oFrmTimer;
  timerLink_ = connect(oTimer, &QTimer::timeout, this, &cAutoComm::oTimer_Timer);
  commLink_ = connect(oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);

  ProbeFrame = arrSendBuff;
  DetectState = 0;
  ComPort_ = 0;
  BaudIndex = -1;
}

void cAutoComm::StartAutoDetect() {
  if (oTimer == nullptr) return;  // never given a port and timer
  DetectState = 1;
  ComPort_ = 0;
  BaudIndex = -1;
  oTimer->start();
}

void cAutoComm::Detach() {
  disconnect(timerLink_);
  disconnect(commLink_);
  oComm = nullptr;
  oTimer = nullptr;
  DetectState = 0;
}

std::int32_t cAutoComm::Baudrate() const {
  return BaudIndex >= 0 && BaudIndex <= kLastBaudIndex ? BaudList[BaudIndex] : 0;
}

void cAutoComm::oTimer_Timer() {
  oTimer->stop();
  switch (DetectState) {
    case 1: nextAttempt(); break;
    case 2: waitExpired(); break;
    case 3: answerReceived(); break;
    default: break;
  }
}

void cAutoComm::oComm_OnComm() {
  if (ComPort_ == 0) return;  // no probe sent yet: whatever ended is earlier traffic
  // Nothing collected since the probe: the end of a frame dropped before it (the port object's frame
  // runs on across the close), which must not cut this attempt's wait short.
  if (oComm->DataLen() == 0) return;
  restartTimer(kAnswerSettleMs);
  DetectState = 3;
}

void cAutoComm::nextAttempt() {
  if (BaudIndex == kLastBaudIndex || ComPort_ == 0) {
    BaudIndex = -1;
    ++ComPort_;
    if (ComPort_ > kLastPort) {
      finish();
      return;
    }
  }
  ++BaudIndex;
  emit StartDetect(ComPort_, Baudrate());

  oComm->CloseComm();
  if (!letEventsRun()) return;
  const std::int32_t status = oComm->OpenComm(ComPort_, Baudrate(), 0, 0);
  if (oComm->PortOpen()) {
    // Bytes collected before the probe cannot be its answer.
    oComm->GetData();
    oComm->SendData(ProbeFrame);
    if (!letEventsRun()) return;
    WaitExtended = false;
    DetectState = 2;
    restartTimer(waitMs());
    return;
  }
  emit EndDetect(ComPort_, Baudrate(), false);
  // A rate the port object cannot set says nothing about the port: go on with its next rate.
  // A port that does not open is left at once.
  if (status != kRateNotInTable) BaudIndex = kLastBaudIndex;
  restartTimer(kPauseMs);
  DetectState = 1;
}

void cAutoComm::waitExpired() {
  // The port object reports a frame only 100 to 150 ms after its last bytes, later than the short
  // waits of the fast rates: an answer under way gets that long once more.
  if (!WaitExtended && oComm->DataLen() > 0) {
    WaitExtended = true;
    restartTimer(kFrameEndMs);
    return;
  }
  oComm->CloseComm();
  noAnswer();
}

void cAutoComm::noAnswer() {
  restartTimer(kPauseMs);
  DetectState = 1;
  emit EndDetect(ComPort_, Baudrate(), false);
}

void cAutoComm::answerReceived() {
  ReplyBytes = oComm->GetData();
  ContinueScan = false;
  oComm->CloseComm();
  // Noise, a garbled answer at a wrong rate or a fragment is no module.
  if (!CheckCRC(ReplyBytes, static_cast<std::int16_t>(ReplyBytes.size()))) {
    noAnswer();
    return;
  }
  emit RecvData(ReplyBytes, ContinueScan);
  emit EndDetect(ComPort_, Baudrate(), true);
  if (ContinueScan) {
    restartTimer(kPauseMs);
    DetectState = 1;
  } else {
    finish();
  }
}

void cAutoComm::finish() {
  // Hand the timer back as the owner laid it out, and stop listening: a frame-complete event after
  // the search must not take the owner's replies.
  oTimer->stop();
  oTimer->setInterval(kAnswerSettleMs);
  disconnect(timerLink_);
  disconnect(commLink_);
  emit AllOK();  // the owner may drop this object here; nothing may follow
}

// Pending events may close the owner's window or start a new search, which drops or detaches this
// detector; the step must then leave everything alone.
bool cAutoComm::letEventsRun() {
  const QPointer<cAutoComm> self(this);
  QCoreApplication::processEvents();
  return self && oComm != nullptr;
}

void cAutoComm::restartTimer(int ms) {
  oTimer->stop();
  oTimer->setInterval(ms);
  oTimer->start();
}

std::int32_t cAutoComm::waitMs() const {
  // bytes * 10 / rate * 4.5 * 1000 ms, rounded half to even, in integers so that 37.5 stays exact.
  const std::int64_t num = static_cast<std::int64_t>(ProbeFrame.size()) * 45000;
  const std::int64_t rate = Baudrate();
  std::int64_t ms = num / rate;
  const std::int64_t twiceRest = 2 * (num % rate);
  if (twiceRest > rate || (twiceRest == rate && ms % 2 != 0)) ++ms;
  return static_cast<std::int32_t>(std::max<std::int64_t>(ms, kMinWaitMs));
}

void cAutoComm::GetCRC(const Bytes& Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH) {
  ::GetCRC(Data, Nums, crcL, crcH);
}

bool cAutoComm::CheckCRC(const Bytes& Data, std::int16_t Nums) { return ::CheckCRC(Data, Nums); }

std::string cAutoComm::GetHEXString(const Bytes& bData) { return ::GetHEXString(bData); }

Bytes cAutoComm::GetByteArrForHexString(std::string_view inHexString, std::string_view Delimiter) {
  return ::GetByteArrForHexString(inHexString, Delimiter);
}
