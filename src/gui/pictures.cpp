/*
 * Paints the window's pictures in code, so no image files have to be loaded. The banner, question
 * mark and icon are drawn with QPainter, while the background is computed pixel by pixel from sine
 * waves. Each call returns a new image, and those with text need the Qt application object to
 * exist first, because fonts depend on it.
 */
#include "gui/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tessaret {

namespace {

// A ridge line across `width`: a few sines, the same every time.
double Ridge(double x, double base, double scale) {
  // The weights add up to 1, so the line stays within `scale` of `base`: base 66 and scale 14 keep
  // it between 52 and 80, inside the 81 rows of the banner.
  return base - scale * (0.55 * std::sin(x / 57.0) + 0.3 * std::sin(x / 23.0 + 1.3) + 0.15 * std::sin(x / 9.0 + 0.4));
}

void FillRidge(QPainter& p, int width, int height, double base, double scale, const QColor& colour) {
  QPainterPath path;
  path.moveTo(0, height);
  // The base also shifts the phase, by 462 for base 66 and by 532 for 76, so the two ridges do not
  // run parallel. An even width makes the steps of 2 end exactly on the right edge.
  for (int x = 0; x <= width; x += 2) path.lineTo(x, Ridge(x + base * 7, base, scale));
  path.lineTo(width, height);
  path.closeSubpath();
  p.fillPath(path, colour);
}

}  // namespace

QImage BannerPicture() {
  QImage image(640, 81, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 81);
  sky.setColorAt(0, QColor(18, 32, 64));
  sky.setColorAt(0.7, QColor(196, 112, 52));
  sky.setColorAt(1, QColor(236, 176, 84));
  p.fillRect(image.rect(), sky);
  // The higher, lighter ridge comes first, so that the darker one covers its foot.
  FillRidge(p, 640, 81, 66, 14, QColor(52, 40, 48));
  FillRidge(p, 640, 81, 76, 8, QColor(24, 20, 28));
  QFont font("DIN");
  font.setPixelSize(30);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(250, 244, 230));
  p.drawText(QRect(20, 6, 600, 40), Qt::AlignLeft | Qt::AlignVCenter, "Tessaret");
  font.setPixelSize(12);
  font.setBold(false);
  p.setFont(font);
  p.drawText(QRect(22, 42, 600, 16), Qt::AlignLeft | Qt::AlignVCenter, "250 m terrain for the theater");
  return image;
}

QImage BackgroundPicture() {
  QImage image(640, 425, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The three amplitudes add up to 0.5, which keeps h between 0 and 1.
      const double h = 0.5 + 0.25 * std::sin(x / 71.0 + y / 53.0) + 0.15 * std::sin(x / 29.0 - y / 37.0) +
                       0.1 * std::cos(y / 19.0 + x / 97.0);
      // Cuts the height into 12 bands and marks the lowest 6 percent of each as a contour: h = 0.5
      // gives 18.0, remainder 0, a line; h = 0.54 gives 18.48, no line.
      const bool contour = std::fmod(h * 12.0 + 12.0, 1.0) < 0.06;
      // Runs from 200 to 240, so the subtractions below keep each channel within 0 to 255.
      const int shade = static_cast<int>(200 + 40 * h);
      line[x] = contour ? qRgb(shade - 40, shade - 34, shade - 48) : qRgb(shade - 12, shade, shade - 22);
    }
  }
  return image;
}

QImage QuestionPicture() {
  QImage image(16, 16, QImage::Format_ARGB32);
  // A new QImage has undefined pixels; without this fill the corners outside the disc would show
  // leftover memory.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(40, 80, 160));
  p.setPen(Qt::NoPen);
  p.drawEllipse(0, 0, 16, 16);
  QFont font;
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "?");
  return image;
}

QImage IconPicture() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath peak;
  peak.moveTo(1, 30);
  peak.lineTo(12, 8);
  peak.lineTo(18, 17);
  peak.lineTo(23, 11);
  peak.lineTo(31, 30);
  peak.closeSubpath();
  p.fillPath(peak, QColor(70, 110, 60));
  QPainterPath snow;
  snow.moveTo(12, 8);
  snow.lineTo(15.5, 14);
  snow.lineTo(8.5, 14);
  snow.closeSubpath();
  p.fillPath(snow, Qt::white);
  return image;
}

}  // namespace tessaret
