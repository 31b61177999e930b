/*
 * Supplies the window font with its fallback families and an application icon painted in code, so
 * the icon needs no image file.
 */
#include "appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QFont SongFont(double pointSize, bool bold) {
  QFont f;
  f.setFamilies({"宋体", "SimSun", "NSimSun", "Noto Sans CJK SC", "Noto Serif CJK SC"});
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  return f;
}

namespace {

QPixmap IconPixmap(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything below is drawn on a 64-unit grid. At size 16 the scale is 0.25, so a pen 2 units
  // wide comes out half a pixel wide.
  p.scale(size / 64.0, size / 64.0);

  // Module housing: a DIN-rail box in the maker's blue.
  p.setPen(QPen(QColor(10, 40, 110), 2));
  p.setBrush(QColor(20, 80, 190));
  p.drawRoundedRect(QRectF(4, 4, 56, 56), 9, 9);

  // Terminal strip along the bottom.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 235, 245));
  // The centres run 13, 22.5, 32, 41.5, 51, symmetrical about the middle of the grid at 32.
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(13 + i * 9.5, 52), 3, 3);

  // Thermometer: stem, bulb and red column.
  QPainterPath stem;
  stem.addRoundedRect(QRectF(26, 9, 12, 32), 6, 6);
  stem.addEllipse(QPointF(32, 40), 9, 9);
  p.setBrush(Qt::white);
  p.drawPath(stem.simplified());
  p.setBrush(QColor(220, 30, 30));
  p.drawEllipse(QPointF(32, 40), 6, 6);
  p.drawRoundedRect(QRectF(29.5, 18, 5, 22), 2.5, 2.5);

  // Scale marks.
  p.setPen(QPen(QColor(230, 235, 245), 2, Qt::SolidLine, Qt::RoundCap));
  // Gives three marks, at 14, 22 and 30, beside the stem.
  for (int y = 14; y <= 30; y += 8) p.drawLine(QPointF(42, y), QPointF(48, y));
  return pm;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(IconPixmap(size));
  return icon;
}
