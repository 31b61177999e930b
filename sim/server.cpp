#include "server.h"

#include <modbus/modbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "line.h"

namespace tmxsim {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// One past the highest register of the map (the last error output value, 0x05ED).
constexpr int kMapSize = 0x05EE;
// No request is longer; a longer run of bytes without a gap is not a request.
constexpr std::size_t kMaxFrame = MODBUS_RTU_MAX_ADU_LENGTH;
constexpr auto kTurnaround = milliseconds(3);
constexpr auto kRestartSilence = milliseconds(1000);

void Drain(int fd) {
  std::uint8_t buf[512];
  while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

const char* ParityName(int parity) { return parity == 1 ? "odd" : parity == 2 ? "even" : "none"; }
const char* StopName(int stopBits) { return stopBits == 1 ? "1.5" : stopBits == 2 ? "2" : "1"; }

}  // namespace

Server::Server(int lineFd, Module& module, const ServerOptions& options)
    : line_(lineFd),
      module_(module),
      options_(options),
      started_(Clock::now()),
      lastRx_(started_),
      silentUntil_(started_),
      noiseRng_(options.seed ^ 0x9E3779B9u),
      noiseLeft_(options.noiseBytes),
      noiseNext_(started_) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return;
  ours_ = pair[0];
  theirs_ = pair[1];
  map_ = modbus_mapping_new_start_address(0, 0, 0, 0, 0, kMapSize, 0, 0);
  // The device name is never opened: libmodbus works on the socket pair and never sees the line.
  ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
  if (ctx_ == nullptr || map_ == nullptr || modbus_set_socket(ctx_, theirs_) != 0) {
    if (ctx_ != nullptr) modbus_free(ctx_);
    ctx_ = nullptr;
    return;
  }
  // The whole frame is already in the socket: a short one must fail at once, not wait.
  modbus_set_byte_timeout(ctx_, 0, 2000);
  modbus_set_indication_timeout(ctx_, 0, 2000);
}

Server::~Server() {
  // Never modbus_close: the socket is ours and closing it is our business.
  if (ctx_ != nullptr) modbus_free(ctx_);
  if (map_ != nullptr) modbus_mapping_free(map_);
  if (ours_ >= 0) close(ours_);
  if (theirs_ >= 0) close(theirs_);
}

Server::Clock::duration Server::CharTime() const {
  return microseconds(BitsPerChar(module_.Line()) * 1'000'000LL / BaudRateOf(module_.Line().baudCode));
}

// The RTU silence of 3.5 characters; a USB adapter may hand bytes over in bursts some
// milliseconds apart, so a real device gets a wider floor than a pty.
Server::Clock::duration Server::Gap() const {
  const Clock::duration floor = options_.device ? milliseconds(20) : milliseconds(2);
  return std::max<Clock::duration>(CharTime() * 7 / 2, floor);
}

std::int64_t Server::NowMs(Clock::time_point now) const { return duration_cast<milliseconds>(now - started_).count(); }

bool Server::Run(volatile sig_atomic_t& stop, const sigset_t& waitMask) {
  std::uint8_t buf[4096];
  while (!stop) {
    Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> wake;
    auto wakeAt = [&](Clock::time_point t) {
      if (!wake || t < *wake) wake = t;
    };
    if (rxTotal_ > 0) wakeAt(lastRx_ + Gap());
    if (reply_ && !waitWritable_) wakeAt(options_.pace && !options_.device ? reply_->start + CharTime() * static_cast<long>(reply_->sent) : reply_->start);
    if (noiseLeft_ != 0 && !waitWritable_) wakeAt(noiseNext_);
    timespec ts{};
    timespec* timeout = nullptr;
    if (wake) {
      const auto us = std::max<std::int64_t>(0, duration_cast<microseconds>(*wake - now).count());
      ts = {static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000 * 1000)};
      timeout = &ts;
    }
    pollfd p{line_, static_cast<short>(POLLIN | (waitWritable_ ? POLLOUT : 0)), 0};
    if (ppoll(&p, 1, timeout, &waitMask) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "tmx1808-sim: poll: %s\n", std::strerror(errno));
      return false;
    }
    now = Clock::now();
    if (p.revents & POLLOUT) waitWritable_ = false;
    if (p.revents & POLLIN) {
      const ssize_t got = read(line_, buf, sizeof buf);
      if (got > 0) {
        if (now >= silentUntil_) {
          const std::size_t keep = std::min<std::size_t>(got, kMaxFrame - std::min(kMaxFrame, rx_.size()));
          rx_.insert(rx_.end(), buf, buf + keep);
          rxTotal_ += got;
        }
        lastRx_ = now;
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        std::fprintf(stderr, "tmx1808-sim: the line failed: %s\n", got == 0 ? "closed" : std::strerror(errno));
        return false;
      }
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      std::fprintf(stderr, "tmx1808-sim: the line hung up\n");
      return false;
    }
    if (rxTotal_ > 0 && now - lastRx_ >= Gap()) {
      if (rxTotal_ > kMaxFrame) {
        Logf("ignored: %zu bytes without a gap", rxTotal_);
      } else {
        HandleFrame(rx_, now);
      }
      rx_.clear();
      rxTotal_ = 0;
    }
    if (!PumpReply(now)) return false;
    PumpNoise(now);
  }
  return true;
}

void Server::HandleFrame(const Bytes& frame, Clock::time_point now) {
  Log("RX", &frame);
  if (reply_) {
    Log("ignored: still sending the last reply");
    return;
  }
  PeerLine peer;
  if (!options_.device && ReadPeerLine(line_, peer) && !Matches(peer, module_.Line())) {
    const LineSettings& m = module_.Line();
    Logf("ignored: console line at %d baud, %s stop bits; module at %d baud, %s stop bits", peer.rate,
         peer.twoStopBits ? "2" : "1", BaudRateOf(m.baudCode), StopName(m.stopBits));
    return;
  }
  if (frame[0] != 0 && frame[0] != module_.Station()) {
    Logf("ignored: for station %d", frame[0]);
    return;
  }
  Bytes req;
  if (!Parse(frame, req)) return;
  if (req[0] == 0 && options_.broadcastZero) {
    if (req[1] != 0x06) {
      Log("ignored: broadcast that is not a write");
      return;
    }
    const std::uint16_t addr = req[2] << 8 | req[3], value = req[4] << 8 | req[5];
    if (module_.CheckWrite(addr, value) != kOk) {
      Log("ignored: broadcast write refused");
    } else {
      Log("broadcast write applied, not answered");
      Apply(addr, value, now);
    }
    return;
  }
  // On the bench station 0 means "the module": it answers as at its own address.
  req[0] = static_cast<std::uint8_t>(module_.Station());
  Answer(req, now);
}

// libmodbus checks the frame (length by function, CRC) from the socket pair, one frame at a time.
bool Server::Parse(const Bytes& frame, Bytes& req) {
  Drain(theirs_);
  if (send(ours_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
    Logf("ignored: could not hand the frame over: %s", std::strerror(errno));
    return false;
  }
  modbus_set_slave(ctx_, module_.Station());
  req.assign(MODBUS_RTU_MAX_ADU_LENGTH, 0);
  const int n = modbus_receive(ctx_, req.data());
  const int err = errno;
  Drain(theirs_);
  if (n <= 0) {
    Logf("ignored: %s", n < 0 ? modbus_strerror(err) : "not for this station");
    return false;
  }
  req.resize(n);
  return true;
}

void Server::Answer(Bytes& req, Clock::time_point now) {
  const std::uint8_t function = req[1];
  // Only 03 and 06 carry a register and a word; other requests may be as short as four bytes.
  const bool registerRequest = function == 0x03 || function == 0x06;
  const std::uint16_t addr = registerRequest ? req[2] << 8 | req[3] : 0;
  const std::uint16_t word = registerRequest ? req[4] << 8 | req[5] : 0;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> write;
  int rc;
  if (function == 0x03) {
    std::vector<std::uint16_t> values;
    const std::uint8_t ex = module_.Read(addr, word, NowMs(now), values);
    if (ex != kOk) {
      rc = modbus_reply_exception(ctx_, req.data(), ex);
    } else {
      std::copy(values.begin(), values.end(), map_->tab_registers + addr);
      rc = modbus_reply(ctx_, req.data(), static_cast<int>(req.size()), map_);
    }
  } else if (function == 0x06) {
    const std::uint8_t ex = module_.CheckWrite(addr, word);
    if (ex != kOk) {
      rc = modbus_reply_exception(ctx_, req.data(), ex);
    } else {
      rc = modbus_reply(ctx_, req.data(), static_cast<int>(req.size()), map_);
      write = {addr, word};
    }
  } else {
    rc = modbus_reply_exception(ctx_, req.data(), MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
  }
  if (rc < 0) {
    Logf("no reply: libmodbus: %s", modbus_strerror(errno));
    return;
  }
  Bytes out(MODBUS_RTU_MAX_ADU_LENGTH);
  const ssize_t got = recv(ours_, out.data(), out.size(), MSG_DONTWAIT);
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  if (out.empty()) return;
  if (options_.badCrc) out.back() ^= 0xFF;
  if (options_.truncate) out.resize(std::max<std::size_t>(1, out.size() / 2));
  Log("TX", &out);
  reply_ = Reply{std::move(out), 0, options_.pace ? now + kTurnaround : now, write};
}

bool Server::PumpReply(Clock::time_point now) {
  if (!reply_ || waitWritable_ || now < reply_->start) return true;
  Reply& r = *reply_;
  std::size_t due = r.bytes.size();
  if (options_.pace && !options_.device) due = std::min<std::size_t>(due, (now - r.start) / CharTime() + 1);
  if (due > r.sent) {
    const ssize_t w = write(line_, r.bytes.data() + r.sent, due - r.sent);
    if (w > 0) {
      r.sent += static_cast<std::size_t>(w);
    } else if (errno == EAGAIN) {
      waitWritable_ = true;
    } else {
      std::fprintf(stderr, "tmx1808-sim: writing the reply: %s\n", std::strerror(errno));
      return false;
    }
  }
  if (r.sent < r.bytes.size()) return true;
  if (options_.device) tcdrain(line_);  // the new settings must not cut the reply short
  const auto applied = r.write;
  reply_.reset();
  if (applied) Apply(applied->first, applied->second, now);
  return true;
}

void Server::Apply(std::uint16_t addr, std::uint16_t value, Clock::time_point now) {
  switch (module_.Write(addr, value)) {
    case AfterEffect::Station:
      Logf("station address now %d", module_.Station());
      break;
    case AfterEffect::Line: {
      const LineSettings& m = module_.Line();
      if (options_.device && !ConfigureLine(line_, m)) {
        std::fprintf(stderr, "tmx1808-sim: setting the line: %s\n", std::strerror(errno));
      }
      Logf("line now %d baud, parity %s, %s stop bits", BaudRateOf(m.baudCode), ParityName(m.parity), StopName(m.stopBits));
      break;
    }
    case AfterEffect::Restart:
      // A request begun while the reply went out is lost in the restart.
      silentUntil_ = now + kRestartSilence;
      rx_.clear();
      rxTotal_ = 0;
      Log("restarting: silent for 1 s");
      break;
    case AfterEffect::None:
      break;
  }
}

void Server::PumpNoise(Clock::time_point now) {
  if (noiseLeft_ == 0 || waitWritable_ || now < noiseNext_) return;
  std::uint8_t chunk[256];
  std::size_t n = sizeof chunk;
  if (options_.pace) {
    // As many bytes as the line carries in 10 ms, so the stream has no gap a receiver could cut at.
    n = std::clamp<std::size_t>(milliseconds(10) / CharTime(), 1, sizeof chunk);
  }
  if (noiseLeft_ > 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(noiseLeft_));
  for (std::size_t i = 0; i < n; ++i) chunk[i] = static_cast<std::uint8_t>(noiseRng_());
  const ssize_t w = write(line_, chunk, n);
  if (w > 0) {
    if (noiseLeft_ > 0) noiseLeft_ -= w;
    if (noiseLeft_ == 0) Log("noise done");
    noiseNext_ = options_.pace ? now + CharTime() * static_cast<long>(w) : now;
  } else if (errno == EAGAIN) {
    waitWritable_ = true;
  }
}

void Server::Log(const char* what, const Bytes* bytes) const {
  if (options_.log == nullptr) return;
  if (bytes == nullptr) {
    Logf("%s", what);
    return;
  }
  std::string hex;
  for (std::uint8_t b : *bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, hex.empty() ? "%02X" : " %02X", b);
    hex += pair;
  }
  Logf("%s %s", what, hex.c_str());
}

void Server::Logf(const char* format, ...) const {
  if (options_.log == nullptr) return;
  const auto wall = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(wall);
  const auto ms = duration_cast<milliseconds>(wall.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  std::fprintf(options_.log, "%s.%03lld ", stamp, static_cast<long long>(ms));
  va_list args;
  va_start(args, format);
  std::vfprintf(options_.log, format, args);
  va_end(args);
  std::fputc('\n', options_.log);
  std::fflush(options_.log);
}

}  // namespace tmxsim
