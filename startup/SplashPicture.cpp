#include "SplashPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cmath>

namespace {

QFont pictureFont(int pixelSize, bool bold = false) {
  QFont f;
  f.setFamilies({"Noto Sans CJK SC", "Microsoft YaHei", "SimHei", "DejaVu Sans"});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void drawBackground(QPainter& p, const QRect& r) {
  QLinearGradient sky(r.topLeft(), r.bottomRight());
  sky.setColorAt(0.0, QColor(0x08, 0x1c, 0x3a));
  sky.setColorAt(0.55, QColor(0x0f, 0x3d, 0x6b));
  sky.setColorAt(1.0, QColor(0x14, 0x6a, 0x86));
  p.fillRect(r, sky);

  // A faint engineering grid.
  p.setPen(QPen(QColor(255, 255, 255, 14), 1));
  for (int x = 0; x < r.width(); x += 32) p.drawLine(x, 0, x, r.height());
  for (int y = 0; y < r.height(); y += 32) p.drawLine(0, y, r.width(), y);

  // Glow behind the module.
  QRadialGradient glow(QPointF(600, 270), 300);
  glow.setColorAt(0.0, QColor(0x4f, 0xc3, 0xf7, 90));
  glow.setColorAt(1.0, QColor(0x4f, 0xc3, 0xf7, 0));
  p.fillRect(r, glow);
}

void drawTitle(QPainter& p) {
  p.setPen(Qt::white);
  p.setFont(pictureFont(76, true));
  p.drawText(QPoint(48, 150), "TMX1808");

  p.setPen(QColor(0xd6, 0xec, 0xff));
  p.setFont(pictureFont(34));
  p.drawText(QPoint(50, 206), "18路温度变送模块");

  p.setPen(QColor(0xf5, 0xa6, 0x23));
  p.setFont(pictureFont(26, true));
  p.drawText(QPoint(50, 252), "调试软件");

  p.fillRect(QRect(50, 272, 120, 4), QColor(0xf5, 0xa6, 0x23));

  p.setFont(pictureFont(17));
  p.setPen(QColor(0xb4, 0xcf, 0xe6));
  const QStringList features = {"PT100 / PT1000 热电阻输入，18 路同时测量",
                                "Modbus RTU 通讯，RS-232 / RS-485",
                                "实时温度、站地址、波特率与通道校准"};
  int y = 318;
  for (const QString& line : features) {
    p.setBrush(QColor(0x4f, 0xc3, 0xf7));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(56, y - 6), 3.5, 3.5);
    p.setPen(QColor(0xb4, 0xcf, 0xe6));
    p.drawText(QPoint(70, y), line);
    y += 32;
  }
}

// A rounded panel shaded from top to bottom, with a thin edge.
void drawPanel(QPainter& p, const QRect& r, QColor top, QColor bottom, QColor edge, int radius) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0.0, top);
  g.setColorAt(1.0, bottom);
  p.setPen(QPen(edge, 1));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
}

void drawTerminalBlock(QPainter& p, const QRect& block, int firstChannel) {
  drawPanel(p, block, QColor(0x4a, 0x52, 0x5a), QColor(0x2b, 0x30, 0x35), QColor(0x1d, 0x21, 0x25), 6);

  const int count = 9;
  const double pitch = block.width() / double(count);
  p.setFont(pictureFont(11));
  for (int i = 0; i < count; ++i) {
    const QPointF c(block.left() + pitch * (i + 0.5), block.top() + 24);
    QRadialGradient metal(c - QPointF(2, 2), 10);
    metal.setColorAt(0.0, QColor(0xf4, 0xf6, 0xf8));
    metal.setColorAt(1.0, QColor(0x8a, 0x93, 0x9b));
    p.setPen(QPen(QColor(0x22, 0x26, 0x2a), 1));
    p.setBrush(metal);
    p.drawEllipse(c, 9, 9);
    p.setPen(QPen(QColor(0x3a, 0x40, 0x46), 2));
    p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    p.setPen(QColor(0xdd, 0xe3, 0xe8));
    p.drawText(QRectF(c.x() - pitch / 2, block.top() + 38, pitch, 18), Qt::AlignCenter,
               QString::number(firstChannel + i));
  }
}

void drawLed(QPainter& p, QPointF at, const QColor& colour, const QString& name) {
  QRadialGradient halo(at, 12);
  halo.setColorAt(0.0, QColor(colour.red(), colour.green(), colour.blue(), 160));
  halo.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(at, 12, 12);
  p.setBrush(colour);
  p.drawEllipse(at, 5, 5);
  p.setPen(QColor(0xcf, 0xdd, 0xea));
  p.setFont(pictureFont(11, true));
  p.drawText(QRectF(at.x() - 20, at.y() + 10, 40, 16), Qt::AlignCenter, name);
}

void drawModule(QPainter& p) {
  // DIN rail behind the module.
  QLinearGradient rail(0, 250, 0, 292);
  rail.setColorAt(0.0, QColor(0xd9, 0xde, 0xe2));
  rail.setColorAt(0.5, QColor(0x9a, 0xa3, 0xab));
  rail.setColorAt(1.0, QColor(0x6c, 0x75, 0x7d));
  p.setPen(Qt::NoPen);
  p.setBrush(rail);
  p.drawRect(QRect(430, 252, 370, 40));
  p.setBrush(QColor(0x50, 0x58, 0x60));
  for (int x = 440; x < 800; x += 44) p.drawRoundedRect(QRect(x, 266, 24, 12), 5, 5);

  const QRect body(472, 92, 262, 368);
  // Soft shadow.
  for (int i = 1; i <= 8; ++i) {
    p.setBrush(QColor(0, 0, 0, 14));
    p.drawRoundedRect(body.translated(i + 2, i + 4), 12, 12);
  }

  QLinearGradient casing(body.topLeft(), body.topRight());
  casing.setColorAt(0.0, QColor(0xc8, 0xd0, 0xd7));
  casing.setColorAt(0.35, QColor(0xf1, 0xf4, 0xf6));
  casing.setColorAt(1.0, QColor(0xb3, 0xbc, 0xc4));
  p.setPen(QPen(QColor(0x5d, 0x66, 0x6f), 1.5));
  p.setBrush(casing);
  p.drawRoundedRect(body, 12, 12);

  drawTerminalBlock(p, QRect(body.left() + 10, body.top() + 10, body.width() - 20, 62), 1);
  drawTerminalBlock(p, QRect(body.left() + 10, body.bottom() - 72, body.width() - 20, 62), 10);

  // Front label.
  const QRect label(body.left() + 22, body.top() + 90, body.width() - 44, 196);
  drawPanel(p, label, QColor(0x12, 0x3a, 0x63), QColor(0x0a, 0x22, 0x40), QColor(0x06, 0x15, 0x28), 8);

  p.setPen(Qt::white);
  p.setFont(pictureFont(30, true));
  p.drawText(QRect(label.left(), label.top() + 14, label.width(), 38), Qt::AlignCenter, "TMX1808");
  p.setPen(QColor(0x8f, 0xd3, 0xf5));
  p.setFont(pictureFont(16));
  p.drawText(QRect(label.left(), label.top() + 54, label.width(), 24), Qt::AlignCenter,
             "温度变送模块");
  p.setPen(QColor(0xa8, 0xbd, 0xd0));
  p.setFont(pictureFont(12));
  p.drawText(QRect(label.left(), label.top() + 80, label.width(), 20), Qt::AlignCenter,
             "18 × PT100/PT1000 · Modbus RTU");
  p.fillRect(QRect(label.left() + 16, label.top() + 108, label.width() - 32, 1),
             QColor(0x3d, 0x6a, 0x94));

  const double ledY = label.top() + 134;
  const double step = label.width() / 4.0;
  drawLed(p, {label.left() + step * 0.5, ledY}, QColor(0x4c, 0xe0, 0x6a), "PWR");
  drawLed(p, {label.left() + step * 1.5, ledY}, QColor(0x4c, 0xe0, 0x6a), "RUN");
  drawLed(p, {label.left() + step * 2.5, ledY}, QColor(0xff, 0xb3, 0x30), "TX");
  drawLed(p, {label.left() + step * 3.5, ledY}, QColor(0xff, 0xb3, 0x30), "RX");
}

void drawTrend(QPainter& p, const QRect& r) {
  const QRect plot(40, 488, r.width() - 80, 92);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  for (int i = 0; i <= 4; ++i) {
    const int y = plot.top() + plot.height() * i / 4;
    p.drawLine(plot.left(), y, plot.right(), y);
  }
  p.setPen(QColor(0x9f, 0xc4, 0xe0));
  p.setFont(pictureFont(12));
  p.drawText(QPoint(plot.left(), plot.top() - 6), "℃");

  // Two channels' readings settling after a step: a believable commissioning trace.
  const struct {
    QColor colour;
    double level, swing, phase;
  } traces[] = {{QColor(0x4f, 0xc3, 0xf7), 0.35, 0.18, 0.0}, {QColor(0xf5, 0xa6, 0x23), 0.62, 0.12, 1.7}};
  for (const auto& t : traces) {
    QPainterPath path;
    for (int x = 0; x <= plot.width(); x += 4) {
      const double s = x / double(plot.width());
      const double v = t.level + t.swing * std::exp(-3.0 * s) * std::cos(14.0 * s + t.phase) +
                       0.015 * std::sin(55.0 * s + t.phase);
      const QPointF pt(plot.left() + x, plot.top() + plot.height() * v);
      if (x == 0) path.moveTo(pt); else path.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(t.colour.red(), t.colour.green(), t.colour.blue(), 60), 7,
                  Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(t.colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  }
}

void drawFooter(QPainter& p, const QRect& r) {
  p.fillRect(QRect(0, r.height() - 46, r.width(), 46), QColor(0, 0, 0, 70));
  p.setPen(QColor(0xe2, 0xea, 0xf2));
  p.setFont(pictureFont(18, true));
  p.drawText(QRect(40, r.height() - 46, 400, 46), Qt::AlignVCenter | Qt::AlignLeft, "云岭测控仪表厂");
  p.setFont(pictureFont(16));
  p.setPen(QColor(0xb4, 0xcf, 0xe6));
  p.drawText(QRect(r.width() - 240, r.height() - 46, 200, 46), Qt::AlignVCenter | Qt::AlignRight,
             "V1.0");
}

}  // namespace

QImage SplashPicture() {
  QImage image(kSplashPictureWidth, kSplashPictureHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  const QRect r = image.rect();
  drawBackground(p, r);
  drawTitle(p);
  drawModule(p);
  drawTrend(p, r);
  drawFooter(p, r);
  return image;
}
