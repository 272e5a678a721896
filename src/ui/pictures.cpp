/*
 * Paints the small button and menu pictures with QPainter and packs each into a QIcon. PictureIcon
 * prepares a transparent pixmap for each of two pixel densities and has DrawPicture paint the same
 * shapes on both. The shapes are laid out on a 16 by 16 grid and scaled to the requested side, so
 * one set of coordinates serves every size. No state is kept between calls.
 */
#include "ui/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sky {
namespace {

// s is the side in logical units. Each case sets its own pen and brush before drawing, because the
// painter keeps the last ones set.
void DrawPicture(QPainter& p, Picture picture, qreal s) {
  // Grid units become logical units here: with s = 32, at(8, 3) is the point (16, 6).
  const auto at = [s](qreal x, qreal y) { return QPointF(x * s / 16.0, y * s / 16.0); };
  const auto rect = [s](qreal x, qreal y, qreal w, qreal h) {
    return QRectF(x * s / 16.0, y * s / 16.0, w * s / 16.0, h * s / 16.0);
  };
  // Lines grow with the picture but never get thinner than 1: s = 16 gives about 1.14, while s =
  // 12 would give 0.86 and is raised to 1.
  const qreal pen = std::max<qreal>(1.0, s / 14.0);
  p.setRenderHint(QPainter::Antialiasing);
  switch (picture) {
    case Picture::Record:
      p.setPen(QPen(QColor(120, 0, 0), pen));
      p.setBrush(QColor(220, 30, 30));
      p.drawEllipse(rect(3, 3, 10, 10));
      break;
    case Picture::Stop:
      p.setPen(QPen(QColor(20, 20, 20), pen));
      p.setBrush(QColor(60, 60, 70));
      p.drawRect(rect(3.5, 3.5, 9, 9));
      break;
    case Picture::PlayContinue: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(20, 120, 20));
      QPainterPath a;
      a.moveTo(at(2, 3));
      a.lineTo(at(9, 8));
      a.lineTo(at(2, 13));
      a.closeSubpath();
      QPainterPath b;
      b.moveTo(at(8, 3));
      b.lineTo(at(15, 8));
      b.lineTo(at(8, 13));
      b.closeSubpath();
      // The triangles overlap slightly between x = 8 and x = 9. Drawn as two paths both fill
      // fully; in a single path the default odd-even rule would leave the overlap empty.
      p.drawPath(a);
      p.drawPath(b);
      break;
    }
    case Picture::NewTable:
    case Picture::Report: {
      p.setPen(QPen(QColor(60, 60, 60), pen));
      p.setBrush(Qt::white);
      QPainterPath sheet;
      sheet.moveTo(at(3, 1.5));
      sheet.lineTo(at(10, 1.5));
      sheet.lineTo(at(13, 4.5));
      sheet.lineTo(at(13, 14.5));
      sheet.lineTo(at(3, 14.5));
      sheet.closeSubpath();
      p.drawPath(sheet);
      // Both pictures share the sheet with its cut corner; only the report gets the three lines of
      // text.
      if (picture == Picture::Report) {
        p.setPen(QPen(QColor(40, 70, 160), pen));
        for (qreal y : {6.0, 8.5, 11.0}) p.drawLine(at(5, y), at(11, y));
      }
      break;
    }
    case Picture::LoadTable: {
      p.setPen(QPen(QColor(120, 90, 10), pen));
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(rect(1.5, 4, 12, 9.5));
      p.setBrush(QColor(250, 220, 120));
      QPainterPath flap;
      flap.moveTo(at(3.5, 7));
      flap.lineTo(at(15, 7));
      flap.lineTo(at(13, 13.5));
      flap.lineTo(at(1.5, 13.5));
      flap.closeSubpath();
      // The flap is painted after the back of the folder and covers its lower part, so the order
      // matters.
      p.drawPath(flap);
      break;
    }
    case Picture::SaveTable:
    case Picture::SaveSettings:
      p.setPen(QPen(QColor(20, 30, 80), pen));
      p.setBrush(QColor(50, 80, 170));
      p.drawRect(rect(2, 2, 12, 12));
      p.setBrush(Qt::white);
      p.drawRect(rect(4.5, 2, 7, 4.5));
      // The two disks differ only in the lower half: a green check mark for the settings, a grey
      // label for the table.
      if (picture == Picture::SaveSettings) {
        p.setPen(QPen(QColor(20, 170, 40), pen * 1.6));
        p.drawLine(at(5, 10.5), at(7.5, 13));
        p.drawLine(at(7.5, 13), at(12, 8));
      } else {
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(rect(4.5, 9, 7, 5));
      }
      break;
    case Picture::DeleteEvent:
      p.setPen(QPen(QColor(200, 20, 20), pen * 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(at(4, 4), at(12, 12));
      p.drawLine(at(12, 4), at(4, 12));
      break;
    case Picture::SoundOptions: {
      p.setPen(QPen(QColor(40, 40, 40), pen));
      p.setBrush(QColor(90, 90, 100));
      QPainterPath cone;
      cone.moveTo(at(2, 6));
      cone.lineTo(at(5, 6));
      cone.lineTo(at(9, 2.5));
      cone.lineTo(at(9, 13.5));
      cone.lineTo(at(5, 10));
      cone.lineTo(at(2, 10));
      cone.closeSubpath();
      p.drawPath(cone);
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
      // at -60 and spanning 120 degrees gives the right-hand side of each ellipse, so the sound
      // waves bulge away from the cone.
      p.drawArc(rect(7, 5, 5, 6), -60 * 16, 120 * 16);
      p.drawArc(rect(7, 3, 8, 10), -60 * 16, 120 * 16);
      break;
    }
    case Picture::ViewOptions: {
      p.setPen(QPen(QColor(20, 40, 20), pen));
      p.setBrush(QColor(5, 22, 5));
      p.drawRect(rect(1.5, 2.5, 13, 11));
      p.setPen(QPen(QColor(0, 255, 0), pen));
      QPainterPath wave;
      wave.moveTo(at(2.5, 8));
      // Control points at y = 2 and y = 14 pull the curve above and then below the middle line y =
      // 8, which makes one full wave per segment.
      wave.cubicTo(at(5, 2), at(6, 14), at(8.5, 8));
      wave.cubicTo(at(11, 2), at(12, 14), at(13.5, 8));
      // Without this the open path would be filled with the screen's brush, since filling closes
      // it implicitly.
      p.setBrush(Qt::NoBrush);
      p.drawPath(wave);
      break;
    }
    case Picture::Chart:
      p.setPen(QPen(QColor(20, 20, 60), pen));
      p.setBrush(QColor(60, 120, 220));
      // The three bars start at different heights but all end at y = 14, for example 3 + 11, so
      // they stand on one base line.
      p.drawRect(rect(2, 8, 3, 6));
      p.drawRect(rect(6.5, 3, 3, 11));
      p.drawRect(rect(11, 6, 3, 8));
      break;
    case Picture::About: {
      p.setPen(QPen(QColor(0, 0, 110), pen));
      p.setBrush(QColor(70, 110, 220));
      p.drawEllipse(rect(1.5, 1.5, 13, 13));
      p.setPen(QPen(Qt::white, pen * 1.8, Qt::SolidLine, Qt::RoundCap));
      // The round cap set above turns the point into a dot as wide as the pen.
      p.drawPoint(at(8, 4.8));
      p.drawLine(at(8, 7.5), at(8, 12));
      break;
    }
    case Picture::Mixer:
      p.setPen(QPen(QColor(30, 30, 30), pen));
      p.drawLine(at(5, 2), at(5, 14));
      p.drawLine(at(11, 2), at(11, 14));
      p.setBrush(QColor(200, 60, 40));
      p.drawRect(rect(3, 8, 4, 3));
      p.drawRect(rect(9, 4, 4, 3));
      break;
    case Picture::WebPage:
      p.setPen(QPen(QColor(10, 60, 110), pen));
      p.setBrush(QColor(90, 170, 230));
      p.drawEllipse(rect(1.5, 1.5, 13, 13));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(rect(5, 1.5, 6, 13));
      p.drawLine(at(1.5, 8), at(14.5, 8));
      // At 3.5 units from the centre the circle of radius 6.5 reaches about 5.5 to each side, so
      // lines from 3 to 13 stay inside it.
      p.drawLine(at(3, 4.5), at(13, 4.5));
      p.drawLine(at(3, 11.5), at(13, 11.5));
      break;
  }
}

}  // namespace

// For side = 16 the icon holds a 16-pixel and a 32-pixel pixmap, the second for screens with a
// device pixel ratio of 2.
QIcon PictureIcon(Picture picture, int side) {
  QIcon icon;
  for (int scale : {1, 2}) {
    QPixmap pixmap(side * scale, side * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The painter works in logical units because of the ratio set above, so side is passed
    // unscaled for both pixmaps.
    DrawPicture(p, picture, side);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace sky
