// The port panel: port list, open and close, the two remembered settings, and the bt rule.
#include <QSettings>

#include "fixture.h"
#include "serial/cComm.h"
#include "serial/sio.h"

namespace {

// Call it before MakeWindow: the window reads the stored values while it loads. The temporary
// QSettings writes its change out when it is destroyed at the end of the statement.
void Store(const char* key, const QString& value) {
  QSettings(QStringLiteral("tmx1808-console"), QStringLiteral("tmx1808-console")).setValue(QString("Config/") + key, value);
}

// A key that was never written gives an invalid QVariant, which the tests compare with QVariant()
// to prove that nothing was stored.
QVariant Stored(const char* key) {
  return QSettings(QStringLiteral("tmx1808-console"), QStringLiteral("tmx1808-console")).value(QString("Config/") + key);
}

class PanelTest : public ConsoleTest {
 protected:
  // Enabled states in the order port list, open, close and search, where search is Command1. The
  // defaulted comparison lets one EXPECT_EQ check all four.
  struct PanelState {
    bool portList, open, close, search;
    bool operator==(const PanelState&) const = default;
  };
  PanelState State(const frmMain& w) {
    return {Child<QComboBox>(w, "ComboPort")->isEnabled(), Child<QPushButton>(w, "cmdOpenPort")->isEnabled(),
            Child<QPushButton>(w, "cmdClosePort")->isEnabled(), Child<QPushButton>(w, "Command1")->isEnabled()};
  }
  Pty a, b, c;
};

TEST_F(PanelTest, FirstRunListsThePortsAndSelectsTheDefaults) {
  auto w = MakeWindow({&a, &b, &c});
  auto* ports = Child<QComboBox>(*w, "ComboPort");
  ASSERT_EQ(ports->count(), 3);
  EXPECT_EQ(ports->itemText(2), "COM3");
  EXPECT_EQ(ports->itemData(2, Qt::ToolTipRole).toString(), QString::fromStdString(c.path()));
  EXPECT_EQ(ports->currentIndex(), -1);
  EXPECT_EQ(Child<QComboBox>(*w, "Combt")->currentText(), "300");
  EXPECT_EQ(Child<QComboBox>(*w, "StopBit")->currentText(), "1");
  EXPECT_EQ(Child<QComboBox>(*w, "Parity")->currentText(), "None");
  EXPECT_EQ(State(*w), (PanelState{true, true, false, true}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, NoPortFoundWarnsAndLeavesTheListEmpty) {
  // Position 5 is 9600. The rate must be restored even though there is no port to select.
  Store("Baudrate", "5");
  auto w = MakeWindow();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "未发现串口!");
  EXPECT_EQ(messages[0].caption, "警告");
  EXPECT_EQ(messages[0].icon, QMessageBox::Information);
  EXPECT_EQ(Child<QComboBox>(*w, "ComboPort")->count(), 0);
  EXPECT_EQ(Child<QComboBox>(*w, "Combt")->currentText(), "9600");
  Click(*w, "cmdOpenPort");
  EXPECT_FALSE(w->comm()->PortOpen());
  EXPECT_EQ(Stored("ComPort"), QVariant());
}

// Stored values as the window reads them at load; anything it would never write counts as absent.
TEST_F(PanelTest, StoredPositionsAreRestored) {
  struct Restore {
    const char* key;
    const char* value;
    int position;
  };
  // ComPort selects the entry one below the stored number: 2 gives position 1, 0 gives none, and 4
  // would be position 3, past the three ports. Baudrate is used as stored from -1 to 11; anything
  // else falls back to position 0.
  const Restore cases[] = {
      {"ComPort", "2", 1},   {"ComPort", "0", -1},   {"ComPort", "3", 2},  {"ComPort", "4", -1},
      {"ComPort", "-1", -1}, {"ComPort", "abc", -1}, {"ComPort", "1.5", -1},
      {"Baudrate", "11", 11}, {"Baudrate", "-1", -1}, {"Baudrate", "12", 0}, {"Baudrate", "-2", 0},
      {"Baudrate", "x", 0},
  };
  for (const Restore& r : cases) {
    SCOPED_TRACE(std::string(r.key) + "=" + r.value);
    Store(r.key, r.value);
    // The values are read only at load, so each case needs a new window.
    auto w = MakeWindow({&a, &b, &c});
    EXPECT_EQ(Child<QComboBox>(*w, r.key == std::string("ComPort") ? "ComboPort" : "Combt")->currentIndex(), r.position);
  }
}

TEST_F(PanelTest, OpenStoresBothPositionsAndTheNextStartSelectsOneEntryBelow) {
  {
    // The inner block destroys this window, and with it the open port, before the next one starts
    // on the same lines.
    auto w = MakeWindow({&a, &b, &c});
    Open(*w, 2, "19200");
    EXPECT_EQ(sio_getbaud(3), 19200);
    // Entry 2 is COM3 and is stored as 2, so the next start picks position 1, COM2. The rate,
    // stored as 6, comes back unchanged.
    EXPECT_EQ(Stored("ComPort").toString(), "2");
    EXPECT_EQ(Stored("Baudrate").toString(), "6");
  }
  auto w = MakeWindow({&a, &b, &c});
  EXPECT_EQ(Child<QComboBox>(*w, "ComboPort")->currentText(), "COM2");
  EXPECT_EQ(Child<QComboBox>(*w, "Combt")->currentText(), "19200");
}

TEST_F(PanelTest, OpenAndCloseFollowThePort) {
  auto w = MakeWindow({&a}, {12});
  Open(*w, 0, "9600");
  // The port number comes from the entry's name, COM12, not from its position 0 in the list.
  EXPECT_EQ(w->comm()->PortNo(), 12);
  EXPECT_EQ(State(*w), (PanelState{false, false, true, false}));
  Click(*w, "cmdClosePort");
  EXPECT_FALSE(w->comm()->PortOpen());
  EXPECT_EQ(State(*w), (PanelState{true, true, false, true}));
}

TEST_F(PanelTest, ARateTheLineCannotTakeLeavesThePortClosedButIsStored) {
  auto w = MakeWindow({&a});
  Select(*w, "ComboPort", 0);
  Select(*w, "Combt", 8);  // 43000
  Click(*w, "cmdOpenPort");
  EXPECT_FALSE(w->comm()->PortOpen());
  EXPECT_EQ(State(*w), (PanelState{true, true, false, false}));
  // Both positions are stored although the open failed, so storing does not depend on the result.
  EXPECT_EQ(Stored("Baudrate").toString(), "8");
  EXPECT_EQ(Stored("ComPort").toString(), "0");
  EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, OpenWithNoEntrySelectedDoesNothing) {
  auto w = MakeWindow({&a});
  Click(*w, "cmdOpenPort");
  EXPECT_FALSE(w->comm()->PortOpen());
  EXPECT_EQ(State(*w), (PanelState{true, true, false, true}));
  EXPECT_EQ(Stored("ComPort"), QVariant());
  // Not even the rate is stored: the missing selection ends the click before anything is written.
  EXPECT_EQ(Stored("Baudrate"), QVariant());
}

TEST_F(PanelTest, ClosingTheWindowClosesThePort) {
  auto w = MakeWindow({&a});
  Open(*w);
  // Closing does not destroy w, so the port is released by the close itself and not by the
  // destructor.
  w->close();
  EXPECT_FALSE(w->comm()->PortOpen());
  // Closed for real: another owner can take the line.
  auto other = MakeWindow({&a});
  Open(*other);
}

TEST_F(PanelTest, DeviceRateListNeverShows43000Or56000) {
  auto w = MakeWindow();
  auto* bt = Child<QComboBox>(*w, "bt");
  // Positions 8 and 9 hold 43000 and 56000, and selecting either jumps to 9600. The PC rate list
  // has no such rule: an earlier test selects 43000 there.
  for (int position : {8, 9}) {
    bt->setCurrentIndex(position);
    EXPECT_EQ(bt->currentText(), "9600");
  }
  bt->setCurrentIndex(10);
  EXPECT_EQ(bt->currentText(), "57600");
}

}  // namespace
