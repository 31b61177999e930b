#include "options.h"

#include <getopt.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace tmxsim {

const char* const kUsage =
    "Usage: tmx1808-sim [options]\n"
    "Behaves on a serial line like a TMX1808 module. Prints the console-side device path first.\n"
    "\n"
    "  --device PATH     serve a real serial device instead of a new pty\n"
    "  --link PATH       also make PATH a symlink to the console-side device\n"
    "  --station N       station address, 1..247 (default 1)\n"
    "  --baud RATE       300 600 1200 2400 4800 9600 19200 38400 43000 56000 57600 115200 (default 9600)\n"
    "  --parity P        none, odd or even (default none); a pty carries no parity, so only a\n"
    "                    real device can check it\n"
    "  --stop S          stop bits: 1, 1.5 or 2 (default 1)\n"
    "  --seed N          chooses the temperatures, the device temperature and the hardware ID (default 1)\n"
    "  --broken LIST     channels with an open sensor, e.g. 3,7: they read their error output value\n"
    "  --steady          temperatures keep their start values instead of drifting\n"
    "  --broadcast-zero  station 0 is a Modbus broadcast (writes applied, nothing answered)\n"
    "                    instead of the module's own address\n"
    "  --no-pace         reply at once instead of at the line's character time\n"
    "  --log             print every request, reply and decision with a timestamp\n"
    "  --noise[=BYTES]   send line noise with no gap, BYTES of it or without end\n"
    "  --bad-crc         answer with a wrong CRC\n"
    "  --truncate        answer with the first half of the reply only\n"
    "  --help            this text\n";

namespace {

bool Number(std::string_view text, long lo, long hi, long& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty() && out >= lo && out <= hi;
}

bool Channels(std::string_view text, std::set<int>& out) {
  while (!text.empty()) {
    const auto comma = text.find(',');
    long channel = 0;
    if (!Number(text.substr(0, comma), 1, kChannels, channel)) return false;
    out.insert(static_cast<int>(channel));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    if (text.empty()) return false;
  }
  return !out.empty();
}

enum Opt { kDevice = 256, kLink, kStation, kBaud, kParity, kStop, kSeed, kBroken, kSteady, kBroadcastZero, kNoPace, kLog, kNoise, kBadCrc, kTruncate, kHelp };

}  // namespace

bool ParseArgs(int argc, char** argv, SimArgs& args, std::string& error) {
  static const option kOptions[] = {
      {"device", required_argument, nullptr, kDevice},   {"link", required_argument, nullptr, kLink},
      {"station", required_argument, nullptr, kStation}, {"baud", required_argument, nullptr, kBaud},
      {"parity", required_argument, nullptr, kParity},   {"stop", required_argument, nullptr, kStop},
      {"seed", required_argument, nullptr, kSeed},       {"broken", required_argument, nullptr, kBroken},
      {"steady", no_argument, nullptr, kSteady},         {"broadcast-zero", no_argument, nullptr, kBroadcastZero},
      {"no-pace", no_argument, nullptr, kNoPace},        {"log", no_argument, nullptr, kLog},
      {"noise", optional_argument, nullptr, kNoise},     {"bad-crc", no_argument, nullptr, kBadCrc},
      {"truncate", no_argument, nullptr, kTruncate},     {"help", no_argument, nullptr, kHelp},
      {nullptr, 0, nullptr, 0}};
  optind = 0;  // getopt keeps state between calls; 0 also resets its internals
  opterr = 0;
  int opt;
  while ((opt = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
    const std::string_view value = optarg != nullptr ? optarg : "";
    long n = 0;
    bool ok = true;
    switch (opt) {
      case kDevice: args.device = value; break;
      case kLink: args.link = value; break;
      case kStation: ok = Number(value, 1, 247, n); args.module.station = static_cast<int>(n); break;
      case kBaud:
        ok = Number(value, 1, 1'000'000, n) && BaudCodeOf(static_cast<int>(n)) >= 0;
        args.module.line.baudCode = BaudCodeOf(static_cast<int>(n));
        break;
      case kParity:
        ok = value == "none" || value == "odd" || value == "even";
        args.module.line.parity = value == "odd" ? 1 : value == "even" ? 2 : 0;
        break;
      case kStop:
        ok = value == "1" || value == "1.5" || value == "2";
        args.module.line.stopBits = value == "1.5" ? 1 : value == "2" ? 2 : 0;
        break;
      case kSeed: ok = Number(value, 0, UINT32_MAX, n); args.module.seed = static_cast<std::uint32_t>(n); break;
      case kBroken: ok = Channels(value, args.module.broken); break;
      case kSteady: args.module.steady = true; break;
      case kBroadcastZero: args.server.broadcastZero = true; break;
      case kNoPace: args.server.pace = false; break;
      case kLog: args.log = true; break;
      case kNoise:
        args.server.noiseBytes = -1;
        if (optarg != nullptr) ok = Number(value, 1, INT64_MAX, n), args.server.noiseBytes = n;
        break;
      case kBadCrc: args.server.badCrc = true; break;
      case kTruncate: args.server.truncate = true; break;
      case kHelp: args.help = true; break;
      default:
        error = std::string("unknown option ") + argv[optind - 1];
        return false;
    }
    if (!ok) {
      const char* name = "";
      for (const option& o : kOptions) {
        if (o.val == opt) name = o.name;
      }
      error = std::string("bad value \"") + std::string(value) + "\" for --" + name;
      return false;
    }
  }
  if (optind < argc) {
    error = std::string("unexpected argument ") + argv[optind];
    return false;
  }
  args.server.device = !args.device.empty();
  args.server.seed = args.module.seed;
  return true;
}

}  // namespace tmxsim
