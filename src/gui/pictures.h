// The window's pictures, drawn here: the banner, the background, the
// question mark and the window icon.
#pragma once

#include <QImage>

namespace tessaret {

QImage BannerPicture();      // 640 x 81: evening sky over a ridge, the program's name
QImage BackgroundPicture();  // 640 x 425: shaded hills with contour lines
QImage QuestionPicture();    // 16 x 16: a question mark in a disc
QImage IconPicture();        // 32 x 32: a peak

}  // namespace tessaret
