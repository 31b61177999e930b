// The serial library over Win32 communications handles: n stands for COMn.
// Reads return at once (interval time-out MAXDWORD, no totals); writes are bounded by the
// write time-out through WriteTotalTimeoutConstant; the open is exclusive by the system's rule.
#include <windows.h>

#include <string>

#include "portmap.h"
#include "sio.h"
#include "sio_common.h"

namespace {

constexpr std::int32_t kDefaultWriteTimeoutMs = 1000;

struct Port {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::int32_t writeTimeoutMs = kDefaultWriteTimeoutMs;
};

OpenPorts<Port> openPorts;

Port* find(std::int32_t port) { return openPorts.find(port); }

bool applyTimeouts(const Port& p) {
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;
  t.ReadTotalTimeoutMultiplier = 0;
  t.ReadTotalTimeoutConstant = 0;
  t.WriteTotalTimeoutMultiplier = 0;
  // 0 would mean "no limit" to Windows; the shortest bound it takes is 1 ms.
  t.WriteTotalTimeoutConstant = p.writeTimeoutMs > 0 ? static_cast<DWORD>(p.writeTimeoutMs) : 1;
  return SetCommTimeouts(p.handle, &t) != 0;
}

// A device that went away (USB adapter unplugged) fails with one of these.
bool isHangup(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_BAD_COMMAND || error == ERROR_DEVICE_NOT_CONNECTED ||
         error == ERROR_OPERATION_ABORTED || error == ERROR_GEN_FAILURE || error == ERROR_INVALID_HANDLE;
}

std::int32_t escape(std::int32_t port, DWORD setCode, DWORD clearCode, std::int32_t on) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validSwitch(on)) return SIO_BADPARM;
  return EscapeCommFunction(p->handle, on ? setCode : clearCode) ? SIO_OK : SIO_LINEFAIL;
}

}  // namespace

std::int32_t sio_open(std::int32_t port) {
  const auto& map = portmap::current();
  const auto entry = map.find(port);
  if (entry == map.end()) return SIO_BADPORT;
  if (find(port)) return SIO_BUSY;

  // The \\.\ form reaches COM10 and above too.
  const std::string& name = entry->second;
  const std::string path = name.rfind("\\\\.\\", 0) == 0 ? name : "\\\\.\\" + name;
  // Share mode 0: a port that another program holds fails with ERROR_ACCESS_DENIED.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? SIO_BUSY : SIO_OPENFAIL;

  Port p{handle};
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  bool ok = GetCommState(handle, &dcb) != 0;
  if (ok) {
    dcb.BaudRate = CBR_9600;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    ok = SetCommState(handle, &dcb) != 0 && applyTimeouts(p);
  }
  if (!ok) {
    CloseHandle(handle);
    return SIO_OPENFAIL;
  }
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  openPorts.add(port, p);
  return SIO_OK;
}

std::int32_t sio_close(std::int32_t port) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  PurgeComm(p->handle, PURGE_TXABORT | PURGE_TXCLEAR);
  CloseHandle(p->handle);
  openPorts.remove(port);
  return SIO_OK;
}

std::int32_t sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validLine(baudCode, mode)) return SIO_BADPARM;
  const std::int32_t parity = mode & 0x18;

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(p->handle, &dcb)) return SIO_LINEFAIL;
  dcb.BaudRate = static_cast<DWORD>(kSioBaudRates[baudCode]);
  dcb.ByteSize = static_cast<BYTE>(5 + (mode & 3));
  dcb.fParity = parity != P_NONE;
  dcb.Parity = parity == P_ODD ? ODDPARITY : parity == P_EVEN ? EVENPARITY : NOPARITY;
  dcb.StopBits = (mode & STOP_2) ? TWOSTOPBITS : ONESTOPBIT;
  return SetCommState(p->handle, &dcb) ? SIO_OK : SIO_LINEFAIL;
}

std::int32_t sio_flowctrl(std::int32_t port, std::int32_t flow) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validFlow(flow)) return SIO_BADPARM;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(p->handle, &dcb)) return SIO_LINEFAIL;
  dcb.fOutxCtsFlow = (flow & 1) != 0;
  // Keep RTS as sio_RTS leaves it unless the driver is to run it.
  if (flow & 2) dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  else if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = (flow & 4) != 0;
  dcb.fInX = (flow & 8) != 0;
  return SetCommState(p->handle, &dcb) ? SIO_OK : SIO_LINEFAIL;
}

std::int32_t sio_DTR(std::int32_t port, std::int32_t on) { return escape(port, SETDTR, CLRDTR, on); }

std::int32_t sio_RTS(std::int32_t port, std::int32_t on) { return escape(port, SETRTS, CLRRTS, on); }

std::int32_t sio_getbaud(std::int32_t port) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(p->handle, &dcb)) return SIO_LINEFAIL;
  return static_cast<std::int32_t>(dcb.BaudRate);
}

std::int32_t sio_SetWriteTimeouts(std::int32_t port, std::int32_t ms) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (ms < 0) return SIO_BADPARM;
  p->writeTimeoutMs = ms;
  return applyTimeouts(*p) ? SIO_OK : SIO_LINEFAIL;
}

std::int32_t sio_GetWriteTimeouts(std::int32_t port, std::int32_t& ms) {
  const Port* p = find(port);
  if (!p) return SIO_BADPORT;
  ms = p->writeTimeoutMs;
  return SIO_OK;
}

std::int32_t sio_write(std::int32_t port, const std::uint8_t* buf, std::int32_t count) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validBuffer(buf, count)) return SIO_BADPARM;
  if (count == 0) return 0;
  DWORD written = 0;
  if (!WriteFile(p->handle, buf, static_cast<DWORD>(count), &written, nullptr)) {
    if (written > 0) return static_cast<std::int32_t>(written);
    return isHangup(GetLastError()) ? SIO_HANGUP : SIO_IOFAIL;
  }
  return static_cast<std::int32_t>(written);
}

std::int32_t sio_read(std::int32_t port, std::uint8_t* buf, std::int32_t len) {
  Port* p = find(port);
  if (!p) return SIO_BADPORT;
  if (!validBuffer(buf, len)) return SIO_BADPARM;
  if (len == 0) return 0;
  DWORD got = 0;
  if (!ReadFile(p->handle, buf, static_cast<DWORD>(len), &got, nullptr)) {
    const DWORD error = GetLastError();
    DWORD errors = 0;
    ClearCommError(p->handle, &errors, nullptr);  // a line error stops reads until cleared
    return isHangup(error) ? SIO_HANGUP : SIO_IOFAIL;
  }
  return static_cast<std::int32_t>(got);
}
