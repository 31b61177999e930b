#include "portmap.h"

#include <QSettings>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "sio.h"

namespace portmap {
namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::optional<std::int32_t> positiveNumber(std::string_view s) {
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n <= 0) return std::nullopt;
  return n;
}

std::string readFirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Name prefixes in numbering order; ttyS needs a UART behind it (the serial core lists every
// possible ttyS slot, most with type 0 = no hardware).
struct Family {
  std::string_view prefix;
  bool needsUart;
};
constexpr Family kFamilies[] = {{"ttyUSB", false}, {"ttyACM", false}, {"ttyS", true}, {"ttyAMA", false}};

Map map;
bool built = false;

}  // namespace

Map parse(std::string_view text) {
  Map result;
  while (!text.empty()) {
    const auto semi = text.find(';');
    const std::string_view entry = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    const auto eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const auto number = positiveNumber(trim(entry.substr(0, eq)));
    const std::string_view path = trim(entry.substr(eq + 1));
    if (number && !path.empty()) result.emplace(*number, std::string(path));
  }
  return result;
}

Map configured() {
  QSettings settings(QStringLiteral("tmx1808-console"), QStringLiteral("tmx1808-console"));
  settings.beginGroup(QStringLiteral("Ports"));
  Map result;
  for (const QString& key : settings.childKeys()) {
    if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) continue;
    const std::string digits = key.mid(3).toStdString();
    const auto number = positiveNumber(digits);
    const std::string path = settings.value(key).toString().trimmed().toStdString();
    if (number && !path.empty()) result.emplace(*number, path);
  }
  return result;
}

std::vector<std::string> discover(const std::string& sysClassTty) {
  namespace fs = std::filesystem;
  const fs::path root(sysClassTty);
  std::set<std::string> consoles;
  {
    std::istringstream active(readFirstLine(root / "console" / "active"));
    for (std::string name; active >> name;) consoles.insert(name);
  }

  std::vector<std::string> result;
  for (const Family& family : kFamilies) {
    std::vector<std::pair<std::int32_t, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(family.prefix, 0) != 0 || consoles.count(name)) continue;
      const auto index = [&]() -> std::optional<std::int32_t> {
        const std::string_view digits = std::string_view(name).substr(family.prefix.size());
        if (digits == "0") return 0;
        return positiveNumber(digits);
      }();
      if (!index) continue;
      if (family.needsUart) {
        const std::string type = readFirstLine(entry.path() / "type");
        if (type.empty() || type == "0") continue;
      }
      found.emplace_back(*index, "/dev/" + name);
    }
    std::sort(found.begin(), found.end());
    for (auto& [index, path] : found) result.push_back(std::move(path));
  }
  return result;
}

Map assign(Map fixed, const std::vector<std::string>& devices) {
  std::set<std::string> taken;
  for (const auto& [number, path] : fixed) taken.insert(path);
  std::int32_t next = 1;
  for (const std::string& path : devices) {
    if (!taken.insert(path).second) continue;
    while (fixed.count(next)) ++next;
    fixed.emplace(next, path);
  }
  return fixed;
}

Map systemMap() {
  if (const char* env = std::getenv("TMX1808_PORTS")) return parse(env);
#ifdef _WIN32
  // Windows numbers its own ports: n is COMn.
  Map result;
  for (std::int32_t n = 1; n <= 255; ++n) result.emplace(n, "COM" + std::to_string(n));
  return result;
#else
  return assign(configured(), discover());
#endif
}

const Map& current() {
  if (!built) sio_refreshPortMap();
  return map;
}

}  // namespace portmap

void sio_refreshPortMap() {
  portmap::map = portmap::systemMap();
  portmap::built = true;
}

const char* sio_devicePath(std::int32_t port) {
  const auto& m = portmap::current();
  const auto it = m.find(port);
  return it == m.end() ? "" : it->second.c_str();
}
