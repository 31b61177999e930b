/*
 * Runs the console window: it builds the controls from the layout table, turns button clicks into
 * requests on the serial port and shows the decoded replies. A click goes through RunCommand to
 * SendHexCommand; when the port object reports a frame, Timer1 is started, and its tick decodes
 * the collected bytes according to RequestType. An automatic search uses the same port object and
 * Timer1, with RequestType at -1 so that the window's own reply path stands aside. Controls are
 * found by object name, so the layout table, the command rows and the decoder's targets have to
 * agree on names.
 */
#include "frmMain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QTimer>

#include "appearance.h"
#include "detect/cAutoComm.h"
#include "layout.h"
#include "protocol/codec.h"
#include "protocol/commands.h"
#include "protocol/decode.h"
#include "serial/cComm.h"
#include "serial/sio.h"
#include "settings.h"

namespace {

// CustomizeWindowHint switches off the default title bar hints, so just the title, system menu and
// close button listed here are requested, with no minimise or maximise button to go with the fixed
// size.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// The monitor keeps its lines as text blocks; CR LF in a line's text is a block break.
QString ToBlocks(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

QString Hex(const Bytes& bytes) { return QString::fromStdString(GetHEXString(bytes)); }

}  // namespace

QString frmMain::AppTitle() { return QStringLiteral("TMX1808调试软件"); }

QString frmMain::Caption() {
  return QStringLiteral("TMX1808 调试软件 ") + QStringLiteral(TMX_WEB_ADDRESS).toUpper() + QStringLiteral(" V1.0");
}

frmMain::frmMain(QWidget* parent) : frmMain(Services{}, parent) {}

frmMain::frmMain(Services services, QWidget* parent) : QWidget(parent, kWindowFlags), services_(std::move(services)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Caption());
  setWindowIcon(AppIcon());
  setFont(SongFont(layout::kWindowPt));
  setFixedSize(layout::TwipsToPx(layout::kClientWidthTwips), layout::TwipsToPx(layout::kClientHeightTwips));
  // Has to come first: ConnectCommands and Form_Load use the controls and timers it creates.
  BuildLayout();
  // First subscriber of the reply timer: during a search the detector's restart in the same tick must stand.
  connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
  ConnectCommands();
  Form_Load();
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

frmMain::~frmMain() {
  oComm->CloseComm();
  // The detector was handed the port object by InitComm, so it goes before it. After a finished
  // search the pointer is null and the delete does nothing.
  delete oAC;
  // The port object goes before the poll timer it was lent.
  delete oComm;
}

template <class T>
T* frmMain::Control(const char* name) const {
  // Searches nested children too, so controls inside frames are found. The result is null unless
  // both name and type match; a control renamed in the layout table must be renamed in the lookups
  // as well.
  return findChild<T*>(QLatin1String(name));
}

void frmMain::BuildLayout() {
  using layout::Kind;
  QHash<QString, QWidget*> frames;
  for (const layout::ControlSpec& c : layout::Table()) {
    // Timers are entries of the same table but have no geometry or font; they are created here and
    // left stopped.
    if (c.kind == Kind::Timer) {
      auto* t = new QTimer(this);
      // Coarse timers may fire 5 % late: that would stretch the frame gap and the reply wait.
      t->setTimerType(Qt::PreciseTimer);
      t->setObjectName(c.name);
      if (c.interval > 0) t->setInterval(c.interval);
      continue;
    }
    // A frame must stand before its contents in the table. For a name not yet entered, value()
    // gives null, and the control would become a window of its own, out of reach of findChild.
    QWidget* parent = c.parent.isEmpty() ? this : frames.value(c.parent);
    QWidget* w = nullptr;
    switch (c.kind) {
      case Kind::Label: {
        auto* l = new QLabel(c.text, parent);
        if (c.centred) l->setAlignment(Qt::AlignCenter);
        w = l;
        break;
      }
      case Kind::Frame:
        w = new QGroupBox(c.text, parent);
        frames.insert(c.name, w);
        break;
      case Kind::TextBox: {
        auto* e = new QLineEdit(c.text, parent);
        if (c.centred) e->setAlignment(Qt::AlignCenter);
        w = e;
        break;
      }
      case Kind::Monitor: {
        auto* m = new QPlainTextEdit(parent);
        m->setUndoRedoEnabled(false);  // the log grows without bound; an undo history would too
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setPlainText(ToBlocks(c.text));
        w = m;
        break;
      }
      case Kind::List: {
        auto* b = new QComboBox(parent);
        b->addItems(c.items);
        // A QComboBox selects its first entry when items are added to an empty list; -1 makes it
        // start blank.
        b->setCurrentIndex(-1);
        w = b;
        break;
      }
      case Kind::Button:
        w = new QPushButton(c.text, parent);
        break;
      // Not reached, because timers took the continue above.
      case Kind::Timer:
        break;
    }
    w->setObjectName(c.name);
    w->setGeometry(layout::TwipsToPx(c.twips));
    w->setFont(SongFont(c.pointSize, c.bold));
    if (!c.toolTip.isEmpty()) w->setToolTip(c.toolTip);
    if (c.tint != layout::Tint::Normal) {
      QPalette pal = w->palette();
      pal.setColor(QPalette::WindowText,
                   c.tint == layout::Tint::Blue ? QColor(0, 0, 255) : pal.color(QPalette::Highlight));
      w->setPalette(pal);
    }
    // An explicit hide() outlasts the show() of the window, which would otherwise bring the child
    // up with it.
    if (!c.visible) w->hide();
  }
  Timer1 = Control<QTimer>("Timer1");
  timerPCComm = Control<QTimer>("timerPCComm");
  txtMonitor = Control<QPlainTextEdit>("txtMonitor");
  ComboPort = Control<QComboBox>("ComboPort");
  Combt = Control<QComboBox>("Combt");
  bt = Control<QComboBox>("bt");
  cmdOpenPort = Control<QPushButton>("cmdOpenPort");
  cmdClosePort = Control<QPushButton>("cmdClosePort");
  Command1 = Control<QPushButton>("Command1");
}

void frmMain::ConnectCommands() {
  // The handlers keep a reference to their row, not a copy, so the rows must outlive the window. A
  // row whose button is not in the layout is passed over.
  for (const CommandRow& row : CommandTable()) {
    if (auto* b = Control<QPushButton>(row.button)) connect(b, &QPushButton::clicked, this, [this, &row] { RunCommand(row); });
  }
  connect(cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
  connect(cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
  connect(Control<QPushButton>("Command23"), &QPushButton::clicked, this, [this] { txtMonitor->setPlainText(" "); });
  connect(Control<QPushButton>("Command4"), &QPushButton::clicked, Control<QTimer>("Timer2"), &QTimer::stop);
  connect(bt, &QComboBox::currentIndexChanged, this, &frmMain::ApplyBtRule);
  bt->installEventFilter(this);
  // The search button stays hidden as designed; the shortcut presses it while it is enabled.
  connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this, &frmMain::startAutoSearch);
}

void frmMain::Form_Load() {
  AllowMonitor = true;
  oAC = NewDetector();  // idle until a search replaces it
  oComm = new cComm(services_.sio ? *services_.sio : systemSio(), services_.tick ? services_.tick : TickSource(systemTick));
  connect(oComm, &cComm::OnComm, this, &frmMain::oComm_OnComm);
  oComm->InitObject(timerPCComm);
  Control<QComboBox>("StopBit")->setCurrentIndex(0);
  Control<QComboBox>("Parity")->setCurrentIndex(0);
  SetButtonState();

  std::vector<std::int32_t> ports;
  const std::int32_t found = oComm->GetComPortList(ports);
  if (found == 0) {
    ShowMessage(QStringLiteral("未发现串口!"), QStringLiteral("警告"), QMessageBox::Information);
  } else {
    ComboPort->clear();
    for (std::int32_t i = 0; i < found; ++i) {
      const std::int32_t n = ports[i];
      ComboPort->addItem(QStringLiteral("COM%1").arg(n));
      ComboPort->setItemData(ComboPort->count() - 1, QString::fromLocal8Bit(sio_devicePath(n)), Qt::ToolTipRole);
    }
    // Stored as the list position when opened, restored one below: the design's own off-by-one.
    const int stored = settings::ReadPosition(settings::kComPort, 0, INT_MAX).value_or(0);
    // With three ports, stored values 1 to 3 select positions 0 to 2, while 0 or anything above 3
    // leaves the list without a selection.
    ComboPort->setCurrentIndex(stored > ComboPort->count() ? -1 : stored - 1);
  }
  // When no position can be read, the first rate in the list is selected.
  Combt->setCurrentIndex(settings::ReadPosition(settings::kBaudrate, -1, Combt->count() - 1).value_or(0));
}

void frmMain::closeEvent(QCloseEvent* event) {
  oComm->CloseComm();
  if (oAC) {
    // A search step may be letting events run right now: detached, it ends there without
    // reopening the port or restarting the timer. The detector itself goes with the window.
    oAC->Detach();
    Timer1->stop();
  }
  event->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  // The event is just observed; passing it on to the base class keeps the list's normal focus
  // handling.
  if (watched == bt && event->type() == QEvent::FocusOut) ApplyBtRule();
  return QWidget::eventFilter(watched, event);
}

// The module cannot be set to 43000 or 56000 from here; a module reporting one shows 9600.
void frmMain::ApplyBtRule() {
  // Selecting 5 raises currentIndexChanged and so enters this method once more, where 5 fails the
  // test and the recursion ends.
  if (bt->currentIndex() == 8 || bt->currentIndex() == 9) bt->setCurrentIndex(5);
}

void frmMain::SetButtonState() {
  // Follows the port object's state rather than the click, so after a failed open the port list
  // and the open button stay usable.
  const bool open = oComm->PortOpen();
  ComboPort->setEnabled(!open);
  cmdOpenPort->setEnabled(!open);
  cmdClosePort->setEnabled(open);
}

void frmMain::cmdOpenPort_Click() {
  const QString entry = ComboPort->currentText();
  if (entry.isEmpty()) return;
  // mid(3) drops the "COM" that Form_Load put in front, so "COM12" opens port 12. The rate goes
  // over as its number, stop bits and parity as list positions.
  oComm->OpenComm(entry.mid(3).toInt(), Combt->currentText().toInt(), Control<QComboBox>("StopBit")->currentIndex(),
                  Control<QComboBox>("Parity")->currentIndex());
  SetButtonState();
  settings::WritePosition(settings::kComPort, ComboPort->currentIndex());
  settings::WritePosition(settings::kBaudrate, Combt->currentIndex());
  Command1->setEnabled(false);
}

void frmMain::cmdClosePort_Click() {
  oComm->CloseComm();
  SetButtonState();
  Command1->setEnabled(true);
}

void frmMain::RunCommand(const CommandRow& row) {
  auto text = [this](const char* name) { return Control<QLineEdit>(name)->text().toStdString(); };
  auto position = [this](const char* name) { return Control<QComboBox>(name)->currentIndex(); };
  const CommandInputs in{.Slaveaddr = text("Slaveaddr"),
                         .CHx = position("CHx"),
                         .fhGPRSaddr = text("fhGPRSaddr"),
                         .bt = position("bt"),
                         .usart_stop = position("usart_stop"),
                         .usart_PS = position("usart_PS"),
                         .IN_Type = position("IN_Type"),
                         .TM_User_revise = text("TM_User_revise"),
                         .ERRoutdata = text("ERRoutdata")};
  // The inputs are checked before anything changes: a refused request leaves RequestType and the
  // displayed values as they were.
  const CommandRequest request = BuildRequest(row, in);
  if (!request.ok) {
    ShowMessage(QString::fromStdString(request.message), AppTitle(),
                request.selectionMissing ? QMessageBox::NoIcon : QMessageBox::Warning);
    return;
  }
  // Set before the frame goes out, because the reply is decoded by this code when Timer1 ticks,
  // and the user may have clicked nothing else in between.
  RequestType = row.code;
  // The old value is removed before sending, so if no reply is accepted the field stays blank
  // instead of showing an earlier reading as if it were new.
  switch (row.blank) {
    case Blank::None:
      break;
    case Blank::Space:
      Control<QLineEdit>(row.target)->setText(QStringLiteral(" "));
      break;
    case Blank::Empty:
      Control<QLineEdit>(row.target)->clear();
      break;
    case Blank::Selection:
      Control<QComboBox>(row.target)->setCurrentIndex(-1);
      break;
    case Blank::AllTemps:
      for (int k = 1; k <= 18; ++k) findChild<QLineEdit*>(QStringLiteral("PT_T%1").arg(k))->setText(QStringLiteral(" "));
      break;
  }
  SendHexCommand(QString::fromStdString(request.requestText));
}

void frmMain::SendHexCommand(const QString& text) {
  Bytes frame;
  try {
    // Typed input can end up in the text, and BuildFrame throws on text it cannot turn into a
    // frame. This comes before the port check, so bad text is reported even while the port is
    // closed.
    frame = BuildFrame(text.toStdString());
  } catch (const FrameTextError& e) {
    ShowMessage(QString::fromStdString(e.what()), AppTitle(), QMessageBox::Warning);
    return;
  }
  if (!oComm->PortOpen()) {
    ShowMessage(QStringLiteral("串口未打开!"), AppTitle(), QMessageBox::Information);
    return;
  }
  oComm->SendData(frame);
  if (AllowMonitor) AddMonitorLine(QStringLiteral("发送: \r\n") + Hex(frame));
}

void frmMain::AddMonitorLine(const QString& text) {
  // Appended at the end, never rebuilt: a long session costs the same per line as a short one.
  QTextCursor end(txtMonitor->document());
  end.movePosition(QTextCursor::End);
  // The text gets a closing line break, so the document ends in an empty block where the next line
  // starts. "发送: \r\n01 03" fills two blocks and opens a third.
  end.insertText(ToBlocks(text + QStringLiteral("\r\n")));
  // Handing the cursor to the widget scrolls the view to the newest line; it also drops a
  // selection the user has made in the log.
  txtMonitor->setTextCursor(end);
}

QString frmMain::MonitorText() const {
  // Reverses ToBlocks: toPlainText joins the blocks with a bare LF, and callers get CR LF back.
  return txtMonitor->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void frmMain::oComm_OnComm() {
  // Command1_Click sets -1 for a search, and it stays until the next command button is used;
  // frames arriving meanwhile must not start the window's decoding.
  if (RequestType == -1) return;
  Timer1->start();  // restarts: the full interval counts from this frame
}

void frmMain::Timer1_Timer() {
  // Timer1 is a repeating timer, so stopping it here gives one tick per start; otherwise the same
  // request would be processed again at each interval.
  Timer1->stop();
  if (RequestType != -1) ProcessReply();
}

void frmMain::ProcessReply() {
  if (RequestType == -1) return;
  RecvBytes = oComm->GetData();
  const DecodeResult result = DecodeReply(RequestType, RecvBytes);
  // A rejected reply changes nothing and gets no monitor line. RequestType is kept either way, so
  // a further frame is decoded as an answer to the same request.
  if (!result.accepted) return;
  for (const TargetUpdate& u : result.updates) {
    const QString name = QString::fromStdString(u.target);
    if (u.kind == TargetUpdate::Kind::Text) {
      if (auto* e = findChild<QLineEdit*>(name)) e->setText(QString::fromStdString(u.text));
    } else if (auto* list = findChild<QComboBox*>(name)) {
      // A position outside the list shows as no selection: with ten entries, 0 to 9 are taken and
      // 10 gives -1. In bt, the change also runs ApplyBtRule.
      list->setCurrentIndex(u.position >= 0 && u.position < list->count() ? u.position : -1);
    }
  }
  if (AllowMonitor) AddMonitorLine(QStringLiteral("接收: \r\n") + Hex(RecvBytes));
}

void frmMain::startAutoSearch() {
  if (Command1->isEnabled()) Command1->click();
}

void frmMain::Command1_Click() {
  bt->setCurrentIndex(0);
  Control<QLineEdit>("fhGPRSaddr")->setText(QStringLiteral(" "));
  const Bytes probe = BuildFrame("00 03 00 00 00 05");
  Command1->setEnabled(false);
  // Keeps the detector's replies from being decoded as answers to the last button pressed, since
  // both share the port object and Timer1.
  RequestType = -1;
  if (oAC) {
    oAC->Detach();  // a search still under way stops, even inside its own step
    // Deferred, because the old detector may still be on the call stack in a step that is letting
    // events run; a plain delete would pull it away underneath.
    oAC->deleteLater();
  }
  oAC = NewDetector();
  oAC->InitComm(oComm, Timer1, probe);
  oAC->StartAutoDetect();
}

cAutoComm* frmMain::NewDetector() {
  auto* d = new cAutoComm(this);
  connect(d, &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect);
  connect(d, &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect);
  // The slot runs inside the emit, so the isContinue it clears by reference is the detector's own
  // variable. A queued connection would break that.
  connect(d, &cAutoComm::RecvData, this, &frmMain::oAC_RecvData);
  connect(d, &cAutoComm::AllOK, this, &frmMain::oAC_AllOK);
  return d;
}

void frmMain::oAC_StartDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate) {
  AddMonitorLine(QStringLiteral("开始检测: COM-%1, 波特率 = %2").arg(CurCommPort).arg(CurBaudrate));
}

void frmMain::oAC_EndDetect(std::int32_t CurCommPort, std::int32_t CurBaudrate, bool isOK) {
  AddMonitorLine(QStringLiteral("完成检测: COM-%1, 波特率 = %2, ").arg(CurCommPort).arg(CurBaudrate) +
                 (isOK ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时")));
}

// The first answer ends the search: select where it came from in the port panel.
void frmMain::oAC_RecvData(const Bytes& Data, bool& isContinue) {
  AddMonitorLine(QStringLiteral("收到: \r\n    ") + QString::fromStdString(cAutoComm::GetHEXString(Data)));
  isContinue = false;
  // The whole text is compared, so COM1 does not match COM10. A port missing from the list leaves
  // the selection alone.
  const int port = ComboPort->findText(QStringLiteral("COM%1").arg(oAC->ComPort()), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (port >= 0) ComboPort->setCurrentIndex(port);
  for (int i = 0; i < Combt->count(); ++i) {
    // Compared as numbers, not as text; a rate that is not in the list leaves the selection
    // unchanged.
    if (Combt->itemText(i).toInt() == oAC->Baudrate()) {
      Combt->setCurrentIndex(i);
      break;
    }
  }
}

void frmMain::oAC_AllOK() {
  AddMonitorLine(QStringLiteral("检测完成!"));
  // Raised from inside the detector's own step, which must return before the detector goes.
  oAC->deleteLater();
  // Null tells closeEvent and the next Command1_Click that there is no search left to detach.
  oAC = nullptr;
  // Later replies are gathered at the design interval whatever the search left.
  Timer1->setInterval(layout::kReplyTimerMs);
  Command1->setEnabled(true);
}

void frmMain::ShowMessage(const QString& text, const QString& caption, QMessageBox::Icon icon) {
  // A handler supplied through Services replaces the box entirely, which lets a benchmark run
  // without a dialog appearing.
  if (services_.message) {
    services_.message(text, caption, icon);
    return;
  }
  // open() returns at once, so callers carry on while the box is showing, including the
  // constructor by way of Form_Load. WA_DeleteOnClose frees the box when the user dismisses it.
  auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}
