// The two list positions the window keeps between runs, in the per-user settings store.
#pragma once

#include <QString>
#include <optional>

namespace settings {

inline constexpr const char* kComPort = "ComPort";
inline constexpr const char* kBaudrate = "Baudrate";

// The stored position under key, or nothing when it is absent, not a whole number or outside [lowest, highest].
std::optional<int> ReadPosition(const char* key, int lowest, int highest);
void WritePosition(const char* key, int position);

}  // namespace settings
