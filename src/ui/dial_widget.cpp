#include "ui/dial_widget.h"

#include <QPainter>

#include "shell/indicator.h"
#include "ui/surface_image.h"

namespace sky {

DialWidget::DialWidget(TIndicator& indicator, QWidget* parent)
    : QWidget(parent), indicator_(indicator) {
  setObjectName("Indicator");
  setAccessibleName("Индикатор уровня");
  setAttribute(Qt::WA_OpaquePaintEvent);
  TakePicture();
  setFixedSize(image_.size());
}

void DialWidget::TakePicture() {
  const auto& picture = indicator_.Picture();
  image_ = ImageOfPixels(picture.Pixels(), picture.Width(), picture.Height());
}

void DialWidget::RepaintNow() {
  TakePicture();
  repaint();
}

void DialWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

}  // namespace sky
