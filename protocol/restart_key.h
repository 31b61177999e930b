// The 16-bit key that the module's firmware expects in its restart register.
// Console and simulator must agree on it.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kRestartKey = 0xA55A;
