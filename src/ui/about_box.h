// The about box TForm5: made once by the main window, shown modally, centred on the main window
// every time it is shown.
#pragma once

#include <QDialog>

namespace sky {

class TForm5 final : public QDialog {
 public:
  explicit TForm5(QWidget* owner);

  // Where FormShow puts the box for a main window with this frame: the centres coincide, with
  // the halves rounded toward zero.
  static QPoint CentredOn(const QRect& mainFrame, const QSize& ownSize);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  QWidget* owner_;
};

}  // namespace sky
