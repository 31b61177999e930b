// The search against the real simulator on a pty mapped as port 1, with real timers and the real
// serial library: it finds the module's rate, and a read of all channels then works at that rate.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "detect/cAutoComm.h"
#include "protocol/codec.h"
#include "protocol/commands.h"
#include "serial/cComm.h"
#include "serial/sio.h"
#include "sim_process.h"

namespace {

class DetectSim : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "detect_sim_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
};

TEST_P(DetectSim, FindsTheModuleAndReadsAllChannelsThere) {
  const int rate = GetParam();
  SimProcess sim({"--baud", std::to_string(rate), "--steady"});
  ASSERT_EQ(setenv("TMX1808_PORTS", ("1=" + sim.devicePath()).c_str(), 1), 0);
  sio_refreshPortMap();

  QTimer pollTimer, timer1;
  cComm comm;
  comm.InitObject(&pollTimer);
  cAutoComm ac;
  std::int32_t foundPort = 0, foundRate = 0;
  Bytes answer;
  QObject::connect(&ac, &cAutoComm::RecvData, [&](const Bytes& data, bool& isContinue) {
    foundPort = ac.ComPort();
    foundRate = ac.Baudrate();
    answer = data;
    isContinue = false;
  });
  QSignalSpy done(&ac, &cAutoComm::AllOK);

  ac.InitComm(&comm, &timer1, BuildFrame("00 03 00 00 00 05"));
  ac.StartAutoDetect();
  ASSERT_TRUE(done.wait(20000));
  EXPECT_EQ(foundPort, 1);
  EXPECT_EQ(foundRate, rate);
  // Whether the module reads those registers or refuses them, a CRC-valid reply from its station.
  ASSERT_GE(answer.size(), 5u);
  EXPECT_EQ(answer[0], 1);
  EXPECT_TRUE(CheckCRC(answer, static_cast<std::int16_t>(answer.size())));
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_EQ(timer1.interval(), 300);

  // "读取全部" at what the search found.
  CommandInputs in;
  in.Slaveaddr = "1";
  const CommandRequest request = BuildRequest(*FindCommand("Command45"), in);
  ASSERT_TRUE(request.ok);
  ASSERT_EQ(comm.OpenComm(foundPort, foundRate, 0, 0), 0);
  QSignalSpy frames(&comm, &cComm::OnComm);
  comm.SendData(BuildFrame(request.requestText));
  ASSERT_TRUE(frames.wait(3000));
  const Bytes reply = comm.GetData();
  comm.CloseComm();
  EXPECT_EQ(reply.size(), 41u);  // 18 registers
  EXPECT_TRUE(CheckCRC(reply, static_cast<std::int16_t>(reply.size())));
}

// 57600 lies beyond 56000, which the port object cannot set.
INSTANTIATE_TEST_SUITE_P(Rates, DetectSim, ::testing::Values(19200, 57600));

}  // namespace
