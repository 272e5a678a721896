// A pair of arrow buttons that steps a position within a range, as the option edits of the
// control panel use: the position lives here, the read-only edit beside it only shows it. It is a
// slider to Qt, so keyboard steps and assistive technology (the value interface) work as for any
// slider.
#pragma once

#include <QAbstractSlider>

class QLineEdit;

namespace sky {

class UpDown final : public QAbstractSlider {
  Q_OBJECT
 public:
  UpDown(Qt::Orientation orientation, int minimum, int maximum, int step, QWidget* parent);

  // The edit shows the position from now on (its text is the decimal position).
  void SetBuddy(QLineEdit* edit);
  QLineEdit* Buddy() const { return buddy_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // +1 for the half that raises the position (top or right), -1 for the other half.
  int HalfAt(const QPoint& point) const;
  void StepBy(int direction);

  QLineEdit* buddy_ = nullptr;
  int pressedHalf_ = 0;
  int repeatTimer_ = 0;
};

}  // namespace sky
