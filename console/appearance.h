// The console's look: its Song font with fallbacks, and its icon.
#pragma once

#include <QFont>
#include <QIcon>

// "宋体" first; the fallbacks keep Chinese in a Simplified Chinese face where no SimSun is installed.
QFont SongFont(double pointSize, bool bold = false);

// A thermometer over a transmitter's terminal strip, drawn at the sizes window managers ask for.
QIcon AppIcon();
