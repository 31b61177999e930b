// Numbered serial ports (n stands for COMn): the small library the port object is built on.
// Every routine takes the port number first; results are 0 for success unless stated.
#pragma once

#include <cstdint>

// Baud codes are positions in this list: 0 = 50 ... 12 = 9600 ... 19 = 921600.
inline constexpr std::int32_t kSioBaudRates[20] = {50,    75,    110,   134,    150,    300,    600,
                                                   1200,  1800,  2400,  4800,   7200,   9600,   19200,
                                                   38400, 57600, 115200, 230400, 460800, 921600};

// Mode bits for sio_ioctl.
inline constexpr std::int32_t P_NONE = 0, P_ODD = 8, P_EVEN = 24;
inline constexpr std::int32_t BIT_8 = 3;
inline constexpr std::int32_t STOP_1 = 0, STOP_2 = 4;
// Flow bits for sio_flowctrl.
inline constexpr std::int32_t HW_FLOW = 3, SW_FLOW = 12;

// Failure results (all negative).
inline constexpr std::int32_t SIO_OK = 0;
inline constexpr std::int32_t SIO_BADPORT = -1;   // the number maps to no device, or the port is not open
inline constexpr std::int32_t SIO_OPENFAIL = -2;  // the device cannot be opened or set up
inline constexpr std::int32_t SIO_BUSY = -3;      // held by another program, or already open here
inline constexpr std::int32_t SIO_BADPARM = -4;   // an argument outside the codes above
inline constexpr std::int32_t SIO_LINEFAIL = -5;  // the device refused a line setting
inline constexpr std::int32_t SIO_HANGUP = -6;    // the line has hung up (adapter gone, far end closed)
inline constexpr std::int32_t SIO_IOFAIL = -7;    // another read or write error

std::int32_t sio_open(std::int32_t port);
std::int32_t sio_close(std::int32_t port);
std::int32_t sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode);
std::int32_t sio_flowctrl(std::int32_t port, std::int32_t flow);
std::int32_t sio_DTR(std::int32_t port, std::int32_t on);
std::int32_t sio_RTS(std::int32_t port, std::int32_t on);
std::int32_t sio_getbaud(std::int32_t port);  // bits per second, > 0 on an open port
std::int32_t sio_SetWriteTimeouts(std::int32_t port, std::int32_t ms);
std::int32_t sio_GetWriteTimeouts(std::int32_t port, std::int32_t& ms);
std::int32_t sio_write(std::int32_t port, const std::uint8_t* buf, std::int32_t count);
// Never blocks; <= 0 means nothing read (also on a port that is not open or has hung up).
std::int32_t sio_read(std::int32_t port, std::uint8_t* buf, std::int32_t len);

// Rebuilds the map from port numbers to devices (environment, settings, discovery).
// Port listing calls it first; the map is also built on first use.
void sio_refreshPortMap();

// The device behind a port number ("/dev/ttyUSB0", "COM5"), or empty when the number maps to none.
// The text stays valid until the next sio_refreshPortMap().
const char* sio_devicePath(std::int32_t port);
