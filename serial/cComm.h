// One serial port: opens and configures it, writes frames, and cuts the incoming
// byte stream into frames by a silence gap, polled on a timer lent by the owner.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

// The serial library as the port object sees it; tests substitute a recording fake.
class SioApi {
 public:
  virtual ~SioApi() = default;
  // Rebuilds the map from port numbers to devices; the port list calls it first.
  virtual void refreshPortMap() {}
  virtual std::int32_t open(std::int32_t port) = 0;
  virtual std::int32_t close(std::int32_t port) = 0;
  virtual std::int32_t ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) = 0;
  virtual std::int32_t flowctrl(std::int32_t port, std::int32_t flow) = 0;
  virtual std::int32_t DTR(std::int32_t port, std::int32_t on) = 0;
  virtual std::int32_t RTS(std::int32_t port, std::int32_t on) = 0;
  virtual std::int32_t getbaud(std::int32_t port) = 0;
  virtual std::int32_t SetWriteTimeouts(std::int32_t port, std::int32_t ms) = 0;
  virtual std::int32_t GetWriteTimeouts(std::int32_t port, std::int32_t& ms) = 0;
  virtual std::int32_t write(std::int32_t port, const std::uint8_t* buf, std::int32_t count) = 0;
  virtual std::int32_t read(std::int32_t port, std::uint8_t* buf, std::int32_t len) = 0;
};

// The real library (sio.h).
SioApi& systemSio();

// 32-bit millisecond tick since system start; it wraps.
using TickSource = std::function<std::int32_t()>;
std::int32_t systemTick();

class cComm : public QObject {
  Q_OBJECT
 public:
  using Bytes = std::vector<std::uint8_t>;

  explicit cComm(QObject* parent = nullptr);
  cComm(SioApi& sio, TickSource tick, QObject* parent = nullptr);
  ~cComm() override;  // disables the poll timer and closes the port

  void InitObject(QTimer* oFrmTimer);
  std::int32_t GetComPortList(std::vector<std::int32_t>& outComPortList);
  // 0 opened, 1 refused by the library, 2 already open, 3 rate not in the table.
  std::int32_t OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit, std::int32_t Parity);
  void CloseComm();
  void SendData(const Bytes& arrData);
  Bytes GetData();
  std::int32_t DataLen() const;
  bool PortOpen() const;
  std::int32_t PortNo() const;

  // One poll of the line; the lent timer calls it, tests may call it directly.
  void pollTick();

 signals:
  void OnComm();
  void OnSend(const std::vector<std::uint8_t>& SendBytes);

 private:
  struct Settings {
    bool PortOpen = false;
    std::int32_t PortNo = 1;
    std::int16_t BaudCode = 12;
    std::int16_t ParityCode = 0;
    std::int16_t DataBitsCode = 3;
    std::int16_t StopBitsCode = 0;
    std::int16_t HwFlow = 0;
    std::int16_t SwFlow = 0;
    std::int16_t DtrOn = 1;
    std::int16_t RtsOn = 1;
  };
  bool ApplyPortSettings();

  SioApi& sio_;
  TickSource tick_;
  Bytes ReadChunk;
  std::int32_t LastRxTick = 0;
  bool RxIdle = true;
  const std::int32_t FrameGap = 100;
  Bytes RxBuffer;
  std::int32_t DataLen_ = 0;
  Settings LineSettings;
  std::int32_t LastReadCount = 0;
  QPointer<QTimer> oTimer;  // the owner may destroy its timer first
};
