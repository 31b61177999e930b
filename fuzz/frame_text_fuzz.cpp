// Request text to bytes: any text either gives bytes or is refused with FrameTextError; any
// other exception, a crash or a sanitizer report is a finding. The standard library's own
// hex reading says which texts are well formed and what they hold.
// Input: one byte whose value modulo 4 is the delimiter's length, the delimiter, then the text.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "protocol/codec.h"
#include "require.h"

namespace {

// The expected refusal becomes "nothing"; only the call under test may refuse.
template <typename F>
std::optional<Bytes> UnlessRefused(F parse) {
  try {
    return parse();
  } catch (const FrameTextError&) {
    return std::nullopt;
  }
}

// Spaces trimmed at both ends, split at every delimiter (empty parts kept), each part
// hex digits only with a value up to FF.
std::optional<Bytes> Expected(std::string_view text, std::string_view delimiter) {
  if (delimiter.empty()) return std::nullopt;
  const auto first = text.find_first_not_of(' ');
  text = first == std::string_view::npos ? std::string_view{} : text.substr(first, text.find_last_not_of(' ') - first + 1);
  Bytes out;
  for (std::size_t from = 0;;) {
    const std::size_t cut = std::min(text.find(delimiter, from), text.size());
    const char* end = text.data() + cut;
    std::uint8_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + from, end, value, 16);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    out.push_back(value);
    if (cut == text.size()) return out;
    from = cut + delimiter.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(data + 1, data + size);
  const std::size_t delimiterLength = std::min<std::size_t>(data[0] % 4, input.size());
  const std::string delimiter = input.substr(0, delimiterLength);
  const std::string text = input.substr(delimiterLength);

  const auto bytes = UnlessRefused([&] { return GetByteArrForHexString(text, delimiter); });
  const auto expected = Expected(text, delimiter);
  Require(bytes.has_value() == expected.has_value(), "refused exactly when malformed");
  if (bytes) {
    Require(*bytes == *expected, "one byte per part, as written");
    Require(GetByteArrForHexString(GetHEXString(*bytes), " ") == *bytes, "the monitor text of the bytes reparses");
  }

  if (const auto frame = UnlessRefused([&] { return BuildFrame(text); })) {
    Require(frame->size() >= 3, "a frame holds a byte and its CRC");
    Require(CheckCRC(*frame, static_cast<std::int16_t>(frame->size())), "a built frame passes its CRC check");
    const Bytes request(frame->begin(), frame->end() - 2);
    Require(GetByteArrForHexString(text, " ") == request, "the frame starts with the request bytes");
    Require(BuildFrame(GetHEXString(request)) == *frame, "the frame's monitor text builds the same frame");
  }
  return 0;
}
