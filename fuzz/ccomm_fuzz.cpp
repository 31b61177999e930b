// Frame cutting of the port object: random chunks at random ticks, stepped poll by poll.
// A model beside it keeps time unwrapped in 64 bits and checks that OnComm comes exactly at
// the first poll finding more than 100 ms since the last poll that brought bytes, that
// GetData gives the bytes collected, and (through ASan) that nothing is written outside a buffer.
// Input, read from the front: a start tick, then steps (see the loop), each number taking as
// many whole bytes as its range needs, little-endian, reduced modulo the range.
#include <algorithm>
#include <limits>

#include "cComm.h"
#include "require.h"

namespace {

constexpr std::int64_t kFrameGap = 100;
constexpr std::size_t kBufferSize = 20480;  // what the port object can hold between two takes

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  bool More() const { return left_ > 0; }
  // A number from lo to hi; lo once the input is used up.
  std::int64_t Take(std::int64_t lo, std::int64_t hi) {
    const auto range = static_cast<std::uint64_t>(hi - lo);
    std::uint64_t raw = 0;
    for (int shift = 0; shift < 64 && (range >> shift) > 0 && left_ > 0; shift += 8, --left_)
      raw |= static_cast<std::uint64_t>(*data_++) << shift;
    return lo + static_cast<std::int64_t>(raw % (range + 1));
  }

 private:
  const std::uint8_t* data_;
  std::size_t left_;
};

// Byte i of the incoming stream: every byte's place is recognisable in what GetData gives.
std::uint8_t StreamByte(std::uint64_t i) { return static_cast<std::uint8_t>(i * 131 + (i >> 8) * 7 + 1); }

// The library: each read hands out the chunk the fuzzer chose, never more than asked for.
class ChunkSio : public SioApi {
 public:
  std::int32_t nextRead = 0;  // bytes the next read gives (<= 0: nothing, as on a hung-up line)
  std::uint64_t sent = 0;     // bytes handed out so far

  std::int32_t open(std::int32_t) override { return 0; }
  std::int32_t close(std::int32_t) override { return 0; }
  std::int32_t ioctl(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
  std::int32_t flowctrl(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t DTR(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t RTS(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t getbaud(std::int32_t) override { return 9600; }
  std::int32_t SetWriteTimeouts(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t GetWriteTimeouts(std::int32_t, std::int32_t& ms) override { return ms = 100, 0; }
  std::int32_t write(std::int32_t, const std::uint8_t*, std::int32_t count) override { return count; }
  std::int32_t read(std::int32_t, std::uint8_t* buf, std::int32_t len) override {
    Require(len > 0, "the port object asks for at least one byte");
    const std::int32_t n = std::min(nextRead, len);
    // Filling all n bytes makes ASan report a buffer smaller than the len it claimed.
    for (std::int32_t i = 0; i < n; ++i) buf[i] = StreamByte(sent++);
    return n;
  }
};

// Start ticks next to the points where the 32-bit counter changes sign and wraps.
std::uint32_t StartTick(Input& in) {
  constexpr std::uint32_t kBases[] = {0, 0x7FFFFFFFu - 300, 0xFFFFFFFFu - 300};
  const std::uint32_t base = kBases[in.Take(0, 2)];
  return base + static_cast<std::uint32_t>(in.Take(0, 600));
}

// A step of the clock between polls: mostly around the poll interval and the frame gap, sometimes
// far. Kept below 2^31 ms so that a silence never looks short to a 32-bit counter.
std::int64_t ClockStep(Input& in) {
  const std::int64_t kind = in.Take(0, 255);
  return kind < 251 ? kind : in.Take(0, std::numeric_limits<std::int32_t>::max());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint32_t start = StartTick(in);
  std::int64_t now = 0;  // ms since start, never wraps
  ChunkSio sio;
  cComm comm(sio, [&] { return static_cast<std::int32_t>(start + static_cast<std::uint32_t>(now)); });
  int frameEvents = 0;
  QObject::connect(&comm, &cComm::OnComm, [&] { ++frameEvents; });

  // The model.
  bool idle = true;
  std::int64_t lastRx = 0;
  std::uint64_t takenUpTo = 0;  // stream position of the first byte not yet taken
  std::uint64_t kept = 0;       // bytes held since the last take
  std::uint8_t first = 0;       // what buffer position 0 holds

  while (in.More()) {
    switch (in.Take(0, 7)) {
      case 0: {  // take the collected bytes
        const cComm::Bytes got = comm.GetData();
        if (kept == 0) {
          Require(got.size() == 1 && got[0] == first, "an empty take gives the byte at position 0");
        } else {
          Require(got.size() == kept, "a take gives every byte the buffer could hold");
          for (std::size_t i = 0; i < got.size(); ++i)
            Require(got[i] == StreamByte(takenUpTo + i), "a take gives the bytes in the order they came");
        }
        takenUpTo = sio.sent;
        kept = 0;
        break;
      }
      case 1:  // closing and opening again keep the bytes and the frame state
        if (in.Take(0, 1) == 0) comm.CloseComm();
        else comm.OpenComm(1, 9600, 0, 0);
        break;
      default: {  // one poll
        // What the library gives: a count up to a little over one read, or nothing (hangup,
        // error), or as much as could ever be asked for.
        const std::int64_t count = in.Take(0, 1109);
        sio.nextRead = count <= 1100   ? static_cast<std::int32_t>(count)
                       : count < 1109 ? -static_cast<std::int32_t>(count - 1101)
                                       : std::numeric_limits<std::int32_t>::max();
        now += ClockStep(in);
        const std::uint64_t before = sio.sent;
        const int eventsBefore = frameEvents;
        comm.pollTick();

        const std::uint64_t arrived = sio.sent - before;
        if (arrived > 0) {
          if (kept == 0) first = StreamByte(before);
          kept = std::min<std::uint64_t>(kBufferSize, kept + arrived);
          idle = false;
          lastRx = now;
        }
        const bool frameEnds = !idle && now - lastRx > kFrameGap;
        if (frameEnds) idle = true;
        Require(frameEvents - eventsBefore == (frameEnds ? 1 : 0),
                "OnComm comes once, at the first poll past 100 ms of silence");
        Require(comm.DataLen() == static_cast<std::int32_t>(kept), "DataLen counts the bytes held");
        break;
      }
    }
  }
  return 0;
}
