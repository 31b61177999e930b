// Number entries typed into the window, read the same way whatever the user's locale.
#pragma once

#include <optional>
#include <string_view>

// A decimal number with a point as separator: optional sign, digits, optional fraction
// ("12", "-1.5", "+.5", "3."), blanks around it allowed. Anything else (empty, blank,
// comma separator, exponent, "inf") gives nothing.
std::optional<double> ParseDecimal(std::string_view text);

// Nearest whole number, a half going to the even neighbour (1.25*10 -> 12, 17.5 -> 18).
double RoundHalfEven(double x);
