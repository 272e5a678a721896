/*
 * Draws and drives a two-halved arrow control on top of QAbstractSlider, which holds the value and
 * keeps it within the range. A mouse press and the repeat timer it starts both step through
 * StepBy; when the value changes, valueChanged carries it to the edit given to SetBuddy. Between
 * press and release, pressedHalf_ tells the timer which way to step and the painting which half to
 * darken.
 */
#include "ui/up_down.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace sky {

UpDown::UpDown(Qt::Orientation orientation, int minimum, int maximum, int step, QWidget* parent)
    : QAbstractSlider(parent) {
  setOrientation(orientation);
  setRange(minimum, maximum);
  setSingleStep(step);
  setPageStep(step);
  // Tab reaches the control for keyboard steps, while a click leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

void UpDown::SetBuddy(QLineEdit* edit) {
  buddy_ = edit;
  // valueChanged fires only on a change, so the present value has to be written here once.
  edit->setText(QString::number(value()));
  connect(this, &QAbstractSlider::valueChanged, edit,
          [edit](int v) { edit->setText(QString::number(v)); });
}

int UpDown::HalfAt(const QPoint& point) const {
  // y grows downwards, so the top half raises. With a height of 21, rows 0 to 9 give 1 and rows 10
  // to 20 give -1, the same split as paintEvent draws.
  if (orientation() == Qt::Vertical) return point.y() < height() / 2 ? 1 : -1;
  return point.x() >= width() / 2 ? 1 : -1;
}

void UpDown::StepBy(int direction) {
  // The slider action bounds the result, so a step at either end of the range leaves the value as
  // it is.
  triggerAction(direction > 0 ? SliderSingleStepAdd : SliderSingleStepSub);
}

void UpDown::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  // A press steps once; holding it repeats, as spin buttons do.
  pressedHalf_ = HalfAt(event->position().toPoint());
  StepBy(pressedHalf_);
  repeatTimer_ = startTimer(400);
  update();
}

void UpDown::mouseReleaseEvent(QMouseEvent*) {
  if (repeatTimer_) killTimer(repeatTimer_);
  // Zero stands for no running timer.
  repeatTimer_ = 0;
  pressedHalf_ = 0;
  update();
}

void UpDown::timerEvent(QTimerEvent* event) {
  // The base class has a repeat timer of its own, so ticks with another id are passed on to it.
  if (event->timerId() != repeatTimer_ || pressedHalf_ == 0)
    return QAbstractSlider::timerEvent(event);
  killTimer(repeatTimer_);
  // The first tick comes after 400 ms; each one swaps the timer for an 80 ms one.
  repeatTimer_ = startTimer(80);
  StepBy(pressedHalf_);
}

void UpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool vertical = orientation() == Qt::Vertical;
  const QRect r = rect();
  QRect raise, lower;
  if (vertical) {
    raise = QRect(r.left(), r.top(), r.width(), r.height() / 2);
    // The second half takes the odd pixel, so no gap is left: a height of 21 splits into 10 and
    // 11.
    lower = QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2);
  } else {
    lower = QRect(r.left(), r.top(), r.width() / 2, r.height());
    raise = QRect(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height());
  }
  const QColor face = palette().color(QPalette::Button);
  const QColor arrow = isEnabled() ? palette().color(QPalette::ButtonText)
                                   : palette().color(QPalette::Disabled, QPalette::ButtonText);
  for (int half : {1, -1}) {
    const QRect box = half > 0 ? raise : lower;
    p.fillRect(box, pressedHalf_ == half ? face.darker(125) : face);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
    // A small filled triangle pointing the way the half moves the position.
    const QPointF c = QRectF(box).center();
    const qreal s = std::max<qreal>(1.5, std::min(box.width(), box.height()) / 2.0 - 1.0);
    QPainterPath tri;
    if (vertical) {
      // d is half the triangle's depth, signed. For the raising half with s = 4 it is -2: the base
      // lies 2 below the centre and the tip 2 above.
      const qreal d = half > 0 ? -s / 2 : s / 2;
      tri.moveTo(c.x() - s, c.y() - d);
      tri.lineTo(c.x() + s, c.y() - d);
      tri.lineTo(c.x(), c.y() + d);
    } else {
      const qreal d = half > 0 ? s / 2 : -s / 2;
      tri.moveTo(c.x() - d, c.y() - s);
      tri.lineTo(c.x() - d, c.y() + s);
      tri.lineTo(c.x() + d, c.y());
    }
    tri.closeSubpath();
    p.fillPath(tri, arrow);
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // smaller rectangle.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

}  // namespace sky
