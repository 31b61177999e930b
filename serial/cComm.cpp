#include "cComm.h"

#include <algorithm>
#include <cmath>

#include "Global.h"

namespace {
constexpr std::int32_t kPollIntervalMs = 50;
constexpr std::int32_t kChunkSize = 1024;
constexpr std::int32_t kBufferSize = 20480;
constexpr std::int32_t kPortListSize = 100;

// Milliseconds per bit from the rate the library reports; a rate it cannot give counts as fast.
double msPerBit(std::int32_t rate) { return rate > 0 ? 1000.0 / rate : 1.0; }

// std::nearbyint rounds halves to even in the default rounding mode.
std::int32_t roundHalfEven(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }
}  // namespace

cComm::cComm(QObject* parent) : cComm(systemSio(), systemTick, parent) {}

cComm::cComm(SioApi& sio, TickSource tick, QObject* parent)
    : QObject(parent), sio_(sio), tick_(std::move(tick)) {
  Global::InitPCommTables();
  ReadChunk.assign(kChunkSize, 0);
  RxBuffer.assign(kBufferSize, 0);
}

cComm::~cComm() {
  if (oTimer) oTimer->stop();
  CloseComm();
}

void cComm::InitObject(QTimer* oFrmTimer) {
  if (oTimer) disconnect(oTimer, nullptr, this, nullptr);
  oTimer = oFrmTimer;
  if (!oTimer) return;
  oTimer->stop();
  oTimer->setInterval(kPollIntervalMs);
  connect(oTimer, &QTimer::timeout, this, &cComm::pollTick);
}

std::int32_t cComm::GetComPortList(std::vector<std::int32_t>& outComPortList) {
  sio_.refreshPortMap();
  outComPortList.assign(kPortListSize, 0);
  std::int32_t count = 0;
  for (std::int32_t port = 1; port <= kPortListSize; ++port) {
    if (sio_.open(port) == 0) outComPortList[count++] = port;
    sio_.close(port);
  }
  return count;
}

std::int32_t cComm::OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                             std::int32_t Parity) {
  if (LineSettings.PortOpen) return 2;
  LineSettings.PortNo = ComPort;
  LineSettings.BaudCode = static_cast<std::int16_t>(Global::BaudCodeOf(Baudrate));
  if (StopBit == 0) LineSettings.StopBitsCode = 0;
  if (StopBit == 1) LineSettings.StopBitsCode = 4;
  if (Parity == 0) LineSettings.ParityCode = 0;
  if (Parity == 1) LineSettings.ParityCode = 8;
  if (Parity == 2) LineSettings.ParityCode = 24;
  if (LineSettings.BaudCode == -1) return 3;

  if (oTimer) oTimer->stop();
  if (sio_.open(LineSettings.PortNo) != 0) {
    sio_.close(LineSettings.PortNo);
    return 1;
  }
  if (!ApplyPortSettings()) {
    sio_.close(LineSettings.PortNo);
    return 1;
  }
  LineSettings.PortOpen = true;
  if (oTimer) oTimer->start();
  return 0;
}

bool cComm::ApplyPortSettings() {
  const std::int32_t port = LineSettings.PortNo;
  const std::int32_t mode = LineSettings.ParityCode | LineSettings.DataBitsCode | LineSettings.StopBitsCode;
  const std::int32_t flow = (LineSettings.HwFlow == 1 ? 3 : 0) | (LineSettings.SwFlow == 1 ? 12 : 0);
  if (sio_.ioctl(port, LineSettings.BaudCode, mode) != 0) return false;
  if (sio_.flowctrl(port, flow) != 0) return false;
  if (sio_.DTR(port, LineSettings.DtrOn) != 0) return false;
  if (LineSettings.HwFlow == 0 && sio_.RTS(port, LineSettings.RtsOn) != 0) return false;
  const std::int32_t bitMs = std::max(roundHalfEven(msPerBit(sio_.getbaud(port))), 1);
  sio_.SetWriteTimeouts(port, std::max(bitMs * 3, 100));
  return true;
}

void cComm::CloseComm() {
  sio_.close(LineSettings.PortNo);
  LineSettings.PortOpen = false;
}

void cComm::SendData(const Bytes& arrData) {
  const std::int32_t port = LineSettings.PortNo;
  std::int32_t saved = 0;
  sio_.GetWriteTimeouts(port, saved);
  const double bitMs = std::max(msPerBit(sio_.getbaud(port)), 1.0);
  sio_.SetWriteTimeouts(port, roundHalfEven(bitMs * 256 * 2));
  sio_.write(port, arrData.data(), static_cast<std::int32_t>(arrData.size()));
  sio_.SetWriteTimeouts(port, saved);
  emit OnSend(arrData);
}

void cComm::pollTick() {
  const std::int32_t n = sio_.read(LineSettings.PortNo, ReadChunk.data(), kChunkSize);
  LastReadCount = n;
  if (n > 0) {
    // Past a full buffer the excess is dropped; the frame still counts as active so it ends
    // on silence as usual, and GetData makes room again.
    const std::int32_t fit = std::min({n, kChunkSize, kBufferSize - DataLen_});
    std::copy_n(ReadChunk.begin(), fit, RxBuffer.begin() + DataLen_);
    DataLen_ += fit;
    RxIdle = false;
    LastRxTick = tick_();
  }
  if (!RxIdle) {
    // Unsigned difference: right across the tick's sign change and its wrap.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(tick_()) - static_cast<std::uint32_t>(LastRxTick);
    if (elapsed > static_cast<std::uint32_t>(FrameGap)) {
      RxIdle = true;
      emit OnComm();
    }
  }
}

cComm::Bytes cComm::GetData() {
  // With nothing collected the result still has one element: the byte left at position 0.
  Bytes data = DataLen_ == 0 ? Bytes{RxBuffer[0]} : Bytes(RxBuffer.begin(), RxBuffer.begin() + DataLen_);
  DataLen_ = 0;
  return data;
}

std::int32_t cComm::DataLen() const { return DataLen_; }

bool cComm::PortOpen() const { return LineSettings.PortOpen; }

std::int32_t cComm::PortNo() const { return LineSettings.PortNo; }
