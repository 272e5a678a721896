/*
 * Shows a copy of the indicator's picture, taken at construction and again at each requested
 * repaint; painting draws that copy and never reads the indicator.
 */
#include "ui/dial_widget.h"

#include <QPainter>

#include "platform/surface_image.h"
#include "shell/indicator.h"

namespace sky {

DialWidget::DialWidget(TIndicator& indicator, QWidget* parent)
    : QWidget(parent), indicator_(indicator) {
  setObjectName("Indicator");
  setAccessibleName("Индикатор уровня");
  // Qt does not clear the background, so the image must cover the whole widget, hence the fixed
  // size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  TakePicture();
  setFixedSize(image_.size());
}

void DialWidget::TakePicture() { image_ = ImageOfSurface(indicator_.Picture()); }

void DialWidget::RepaintNow() {
  TakePicture();
  repaint();
}

void DialWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

}  // namespace sky
