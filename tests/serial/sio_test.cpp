// The serial library over real pseudo-terminals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>

#include "pty_pair.h"
#include "sio.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class SioTest : public ::testing::Test {
 protected:
  void SetUp() override { usePorts("1=" + line.path() + ";2=/dev/does-not-exist"); }
  void TearDown() override { sio_close(1); }

  Bytes readAll(std::int32_t port, std::int32_t chunk = 1024) {
    Bytes out(chunk);
    const std::int32_t n = sio_read(port, out.data(), chunk);
    out.resize(n > 0 ? n : 0);
    return out;
  }

  Pty line;
};

TEST_F(SioTest, OpensConfiguresWritesReadsAndCloses) {
  EXPECT_STREQ(sio_devicePath(1), line.path().c_str());
  ASSERT_EQ(sio_open(1), SIO_OK);
  // Parity and two stop bits on a pty, which keeps no parity: still a success.
  EXPECT_EQ(sio_ioctl(1, 12, P_EVEN | BIT_8 | STOP_2), SIO_OK);
  EXPECT_EQ(sio_getbaud(1), 9600);
  EXPECT_EQ(sio_ioctl(1, 11, P_ODD | BIT_8), SIO_OK);  // 7200 has no Bxxx constant
  EXPECT_EQ(sio_getbaud(1), 7200);
  EXPECT_EQ(sio_ioctl(1, 16, BIT_8), SIO_OK);
  EXPECT_EQ(sio_getbaud(1), 115200);
  termios t{};
  ASSERT_EQ(tcgetattr(line.slave(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B115200);
  // The input speed follows the output speed (CIBAUD 0), also after the custom 7200.
  EXPECT_EQ(t.c_cflag & CIBAUD, 0u);
  EXPECT_EQ(sio_flowctrl(1, 0), SIO_OK);
  EXPECT_EQ(sio_DTR(1, 1), SIO_OK);
  EXPECT_EQ(sio_RTS(1, 1), SIO_OK);

  std::int32_t timeout = -1;
  EXPECT_EQ(sio_SetWriteTimeouts(1, 250), SIO_OK);
  EXPECT_EQ(sio_GetWriteTimeouts(1, timeout), SIO_OK);
  EXPECT_EQ(timeout, 250);

  const Bytes request{0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02};
  EXPECT_EQ(sio_write(1, request.data(), 8), 8);
  EXPECT_EQ(line.receive(), request);

  EXPECT_EQ(readAll(1), Bytes{});  // nothing there: returns at once with none
  line.send({0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
  EXPECT_EQ(readAll(1, 2), (Bytes{0xAA, 0xBB}));  // never more than asked; the rest stays queued
  EXPECT_EQ(readAll(1), (Bytes{0xCC, 0xDD, 0xEE}));

  EXPECT_EQ(sio_close(1), SIO_OK);
  std::uint8_t buf[16];
  EXPECT_LE(sio_read(1, buf, 16), 0);
  EXPECT_EQ(sio_open(1), SIO_OK);  // the exclusive flag does not outlive the close
}

TEST_F(SioTest, RefusesWhatItCannotDo) {
  std::uint8_t buf[4] = {};
  std::int32_t timeout = 0;
  // Nothing open: every routine fails, and close is harmless.
  EXPECT_NE(sio_close(1), SIO_OK);
  EXPECT_NE(sio_ioctl(1, 12, BIT_8), SIO_OK);
  EXPECT_NE(sio_flowctrl(1, 0), SIO_OK);
  EXPECT_NE(sio_DTR(1, 1), SIO_OK);
  EXPECT_NE(sio_RTS(1, 1), SIO_OK);
  EXPECT_LE(sio_getbaud(1), 0);
  EXPECT_NE(sio_GetWriteTimeouts(1, timeout), SIO_OK);
  EXPECT_LE(sio_write(1, buf, 4), 0);
  EXPECT_LE(sio_read(1, buf, 4), 0);

  EXPECT_NE(sio_open(2), SIO_OK);  // mapped to a missing device
  EXPECT_NE(sio_open(3), SIO_OK);  // mapped to nothing
  EXPECT_STREQ(sio_devicePath(3), "");

  ASSERT_EQ(sio_open(1), SIO_OK);
  EXPECT_EQ(sio_open(1), SIO_BUSY);  // a second open leaves the first alone
  for (std::int32_t badCode : {-1, 20}) EXPECT_EQ(sio_ioctl(1, badCode, BIT_8), SIO_BADPARM) << badCode;
  for (std::int32_t badMode : {BIT_8 | 16, BIT_8 | 32}) EXPECT_EQ(sio_ioctl(1, 12, badMode), SIO_BADPARM) << badMode;
  EXPECT_EQ(sio_flowctrl(1, 16), SIO_BADPARM);
  EXPECT_EQ(sio_DTR(1, 2), SIO_BADPARM);
  EXPECT_EQ(sio_getbaud(1), 9600);  // failed settings changed nothing
}

TEST_F(SioTest, PortHeldByAnotherProgramDoesNotOpen) {
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char opened = sio_open(1) == SIO_OK ? 'y' : 'n';
    (void)!::write(ready[1], &opened, 1);
    char c;
    (void)!::read(release[0], &c, 1);
    _exit(0);
  }
  char opened = 0;
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 'y');
  EXPECT_EQ(sio_open(1), SIO_BUSY);

  ::write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(sio_open(1), SIO_OK);  // free again once the other program is gone
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(SioTest, WriteReturnsWhenTheTimeOutHasPassed) {
  ASSERT_EQ(sio_open(1), SIO_OK);
  ASSERT_EQ(sio_SetWriteTimeouts(1, 100), SIO_OK);
  const Bytes flood(1 << 20, 0x55);  // far more than the pty holds while nobody reads
  const auto start = std::chrono::steady_clock::now();
  const std::int32_t written = sio_write(1, flood.data(), static_cast<std::int32_t>(flood.size()));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<std::int32_t>(flood.size()));
  EXPECT_GE(took, std::chrono::milliseconds(90));
  EXPECT_LT(took, std::chrono::milliseconds(1000));
}

TEST_F(SioTest, HangupGivesNegativeReadsWithoutWaiting) {
  ASSERT_EQ(sio_open(1), SIO_OK);
  line.send({0x01, 0x02});
  line.hangUp();
  std::uint8_t buf[1024];
  const auto start = std::chrono::steady_clock::now();
  std::int32_t last = 0;
  for (int i = 0; i < 100; ++i) last = sio_read(1, buf, 1024);
  EXPECT_LT(last, 0);
  const Bytes frame{0x01, 0x03};
  EXPECT_LE(sio_write(1, frame.data(), 2), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(sio_close(1), SIO_OK);
}

}  // namespace
