#include "Global.h"

#include <charconv>

#include "sio.h"

namespace Global {
std::array<std::string, 20> BaudRateText;
std::array<std::int16_t, 20> BaudCodes;
bool TablesReady = false;

void InitPCommTables() {
  if (TablesReady) return;
  for (std::size_t i = 0; i < BaudRateText.size(); ++i) {
    BaudRateText[i] = std::to_string(kSioBaudRates[i]);
    BaudCodes[i] = static_cast<std::int16_t>(i);
  }
  TablesReady = true;
}

std::int32_t BaudCodeOf(std::int32_t rate) {
  for (std::size_t i = 0; i < BaudRateText.size(); ++i) {
    const std::string& text = BaudRateText[i];
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && value == rate) return BaudCodes[i];
  }
  return -1;
}
}  // namespace Global
