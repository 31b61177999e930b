// Line speeds that have no Bxxx constant (7200), set through the kernel's termios2.
#pragma once

#include <cstdint>

// Sets input and output speed of an open tty to `rate` bits per second; false on failure.
bool setCustomBaud(int fd, std::int32_t rate);
