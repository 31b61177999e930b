// The window against its design: the layout table, spot checks of the design's own numbers,
// and the command table's buttons where the layout puts them.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "console/appearance.h"
#include "console/layout.h"
#include "fixture.h"
#include "protocol/commands.h"

namespace {

using layout::Kind;

// qobject_cast gives null for a control of another class, which turns into false. The final return
// is reached only by a value outside the listed kinds.
bool HasKind(const QObject* o, Kind kind) {
  switch (kind) {
    case Kind::Label: return qobject_cast<const QLabel*>(o);
    case Kind::Frame: return qobject_cast<const QGroupBox*>(o);
    case Kind::TextBox: return qobject_cast<const QLineEdit*>(o);
    case Kind::Monitor: return qobject_cast<const QPlainTextEdit*>(o);
    case Kind::List: return qobject_cast<const QComboBox*>(o);
    case Kind::Button: return qobject_cast<const QPushButton*>(o);
    case Kind::Timer: return qobject_cast<const QTimer*>(o);
  }
  return false;
}

// Lists and the monitor have no caption and give an empty string, so the table test compares lists
// by their items and leaves the monitor's text out.
QString Caption(const QWidget* w) {
  if (auto* f = qobject_cast<const QGroupBox*>(w)) return f->title();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<const QPushButton*>(w)) return b->text();
  return {};
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

using LayoutTest = ConsoleTest;

// Walks the table and looks each control up by object name, so a renamed, missing or doubled
// control fails. It does not look for controls that the table lacks.
TEST_F(LayoutTest, EveryRowOfTheLayoutTableIsOneControlOfTheWindow) {
  auto w = MakeWindow();
  for (const layout::ControlSpec& c : layout::Table()) {
    SCOPED_TRACE(c.name.toStdString());
    const QList<QObject*> found = w->findChildren<QObject*>(c.name);
    // Has to be an ASSERT, because found[0] is read next and an empty list has no such element.
    ASSERT_EQ(found.size(), 1);
    ASSERT_TRUE(HasKind(found[0], c.kind));
    if (auto* t = qobject_cast<QTimer*>(found[0])) {
      EXPECT_FALSE(t->isActive());
      // A zero in the table is not compared with the timer's interval.
      if (c.interval) {
        EXPECT_EQ(t->interval(), c.interval);
      }
      // A timer is no QWidget, so it must leave the loop before the static_cast below.
      continue;
    }
    auto* wd = static_cast<QWidget*>(found[0]);
    // An empty parent in the table stands for the window itself.
    EXPECT_EQ(wd->parentWidget()->objectName(), c.parent.isEmpty() ? QString("frmMain") : c.parent);
    EXPECT_EQ(wd->geometry(), layout::TwipsToPx(c.twips));
    if (auto* list = qobject_cast<QComboBox*>(wd)) {
      EXPECT_EQ(Items(list), c.items);
      EXPECT_FALSE(list->isEditable());
    } else if (c.kind != Kind::Monitor) {
      EXPECT_EQ(Caption(wd), c.text);
    }
    EXPECT_EQ(wd->toolTip(), c.toolTip);
    // value(0) yields an empty string when no family is set, so the check fails cleanly instead of
    // indexing an empty list.
    EXPECT_EQ(wd->font().families().value(0), QString("宋体"));
    EXPECT_DOUBLE_EQ(wd->font().pointSizeF(), c.pointSize);
    EXPECT_EQ(wd->font().bold(), c.bold);
    // isVisible() would also depend on the window being shown. isHidden() tells whether the
    // control itself was hidden, which works on a window that was never shown.
    EXPECT_EQ(!wd->isHidden(), c.visible);
  }
}

// The design's numbers, written out here rather than taken from the table.
TEST_F(LayoutTest, SpotChecksOfTheDesign) {
  auto w = MakeWindow();
  // px is relative to the parent control, as geometry() reports it.
  struct Spot {
    const char* name;
    const char* parent;
    QRect px;
    const char* text;
  };
  // The spots fix the channel grid at its corners: PT_T1 at y 24 and PT_T9 at y 280 are eight
  // steps of 32 pixels apart, and PT_T10 starts the second column at y 24 again.
  const Spot spots[] = {
      {"Label5", "frmMain", {16, 8, 528, 41}, "TMX1808调试软件"},
      {"StopBits", "frmMain", {16, 56, 254, 73}, "通迅口"},
      {"cmdOpenPort", "StopBits", {96, 39, 39, 23}, "打开"},
      {"Frame20", "frmMain", {240, 144, 329, 345}, "实时温度"},
      {"PT_T1", "Frame20", {7, 24, 80, 27}, "0"},
      {"Command41", "Frame20", {96, 24, 65, 25}, "CH1读取"},
      {"PT_T9", "Frame20", {7, 280, 80, 27}, "0"},
      {"Command15", "Frame20", {257, 280, 65, 25}, "CH18读取"},
      {"PT_T10", "Frame20", {168, 24, 80, 27}, "0"},
      {"Command45", "Frame20", {120, 312, 89, 25}, "读取全部"},
      {"Frame10", "frmMain", {16, 560, 209, 57}, "错误输出值"},
      {"Command26", "Frame10", {144, 0, 52, 22}, "Reset"},
      {"fhGPRSaddr", "Frame5", {72, 24, 65, 25}, "1"},
      {"Command23", "frmMain", {480, 616, 55, 22}, "CLR"},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    auto* c = Child<QWidget>(*w, s.name);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->parentWidget()->objectName(), s.parent);
    EXPECT_EQ(c->geometry(), s.px);
    EXPECT_EQ(Caption(c), QString(s.text));
  }
  // The PC rate and the device rate must offer the same entries in the same order, so a position
  // means the same rate in both lists.
  EXPECT_EQ(Items(Child<QComboBox>(*w, "bt")), Items(Child<QComboBox>(*w, "Combt")));
  EXPECT_EQ(Items(Child<QComboBox>(*w, "usart_stop")), QStringList({"1.0", "1.5", "2.0"}));
  EXPECT_EQ(Child<QComboBox>(*w, "CHx")->itemText(17), "CH18");
  EXPECT_EQ(Child<QLabel>(*w, "Label5")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(Child<QLabel>(*w, "Label5")->alignment(), Qt::AlignCenter);
  // Taken from the window's own palette, since the highlight colour depends on the style and
  // platform.
  const QColor highlight = w->palette().color(QPalette::Highlight);
  for (const char* f : {"Frame4", "Frame1", "Frame12", "Frame10"})
    EXPECT_EQ(Child<QGroupBox>(*w, f)->palette().color(QPalette::WindowText), highlight) << f;
  EXPECT_NE(Child<QGroupBox>(*w, "Frame5")->palette().color(QPalette::WindowText), highlight);
  EXPECT_EQ(Child<QLineEdit>(*w, "Slaveaddr")->alignment(), Qt::AlignCenter);
  EXPECT_EQ(Child<QPlainTextEdit>(*w, "txtMonitor")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(LayoutTest, WindowIsFixedCentredAndCaptioned) {
  auto w = MakeWindow();
  EXPECT_EQ(w->windowTitle(), QString("TMX1808 调试软件 ") + QString(TMX_WEB_ADDRESS).toUpper() + " V1.0");
  EXPECT_EQ(w->size(), QSize(579, 741));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowIcon().isNull());
  // The available geometry leaves out task bars and docks, so the window is centred in the usable
  // area, not on the full screen.
  EXPECT_EQ(w->geometry().center(), w->screen()->availableGeometry().center());
  EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 14.25);
}

// Both tables are read from the same design by different hands: each command's button must be
// on the window with the command's caption, inside the frame the command names.
TEST_F(LayoutTest, EveryCommandButtonSitsInItsFrame) {
  auto w = MakeWindow();
  for (const CommandRow& row : CommandTable()) {
    SCOPED_TRACE(row.button);
    auto* b = Child<QPushButton>(*w, row.button);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), QString(row.caption));
    auto* frame = qobject_cast<QGroupBox*>(b->parentWidget());
    // A button placed directly on the window has no group box; it counts as having an empty frame
    // title.
    EXPECT_EQ(frame ? frame->title() : QString(), QString(row.frame));
    // Commands that name no target are skipped; for the others the named control must exist
    // somewhere in the window.
    if (row.target) {
      EXPECT_TRUE(w->findChild<QWidget*>(row.target));
    }
  }
}

}  // namespace
