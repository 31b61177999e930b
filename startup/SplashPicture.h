// The splash's background picture, drawn in code so the repo carries no binary artwork.
#pragma once

#include <QImage>

inline constexpr int kSplashPictureWidth = 800;
inline constexpr int kSplashPictureHeight = 641;

QImage SplashPicture();
