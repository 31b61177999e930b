// The main window's design: one row per control, positions in twips as the design gives them.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace layout {

enum class Kind { Label, Frame, TextBox, Monitor, List, Button, Timer };
enum class Tint { Normal, Blue, Highlight };  // caption or text colour

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidthTwips = 8685;
inline constexpr int kClientHeightTwips = 11115;
inline constexpr double kWindowPt = 14.25;
inline constexpr double kDefaultPt = 10.5;  // controls whose design names no size
inline constexpr int kReplyTimerMs = 300;   // Timer1's design interval

struct ControlSpec {
  Kind kind = Kind::Label;
  QString name{};
  QString parent{};  // frame holding the control; empty for the window
  QRect twips{};    // left, top, width, height
  QString text{};   // caption or design text
  QStringList items{};
  QString toolTip{};
  double pointSize = kDefaultPt;
  bool bold = false;
  Tint tint = Tint::Normal;
  bool visible = true;
  bool centred = false;
  int interval = 0;  // timers
};

// Frames come before the controls they hold.
const std::vector<ControlSpec>& Table();

int TwipsToPx(int twips);
QRect TwipsToPx(const QRect& twips);

}  // namespace layout
