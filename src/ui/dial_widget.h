// The dial level indicator on the screen: shows the TIndicator's picture at its own size. The
// indicator paints its hands into the picture; this widget only copies it out when told.
#pragma once

#include <QImage>
#include <QWidget>

namespace sky {

class TIndicator;

class DialWidget final : public QWidget {
 public:
  DialWidget(TIndicator& indicator, QWidget* parent);
  // The indicator's repaint: the changed picture is on the screen before this returns.
  void RepaintNow();
  const QImage& Shown() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void TakePicture();
  TIndicator& indicator_;
  QImage image_;
};

}  // namespace sky
