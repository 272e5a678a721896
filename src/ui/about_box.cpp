/*
 * Builds a small fixed-size modal box with three labels at set pixel positions, and centres it
 * over its owner at each show event.
 */
#include "ui/about_box.h"

#include <QLabel>

namespace sky {

TForm5::TForm5(QWidget* owner) : QDialog(owner), owner_(owner) {
  setObjectName("TForm5");
  setWindowTitle("О программе");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  // A top-level box does not inherit the window's small font; without it the captions outgrow
  // the box's fixed size.
  if (owner) setFont(owner->font());
  setFixedSize(197, 93);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(palette);

  auto* title = new QLabel("Skyecholog v.1.1", this);
  title->setObjectName("TitleLabel");
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPixelSize(19);
  title->setFont(bold);
  title->setStyleSheet("color: navy;");
  title->move(4, 6);
  // No layout manages the labels, so each is sized to its text by hand, here after the bold font
  // is set, since the size depends on it.
  title->adjustSize();
  auto* credit = new QLabel("Наблюдение радиоэхо", this);
  credit->move(32, 42);
  credit->adjustSize();
  auto* contact = new QLabel("Свободная версия", this);
  contact->move(30, 62);
  contact->adjustSize();
}

// A frame at left 100 and 801 wide with a box 197 wide gives 100 + 400 - 98 = 402.
QPoint TForm5::CentredOn(const QRect& mainFrame, const QSize& ownSize) {
  return {mainFrame.left() + mainFrame.width() / 2 - ownSize.width() / 2,
          mainFrame.top() + mainFrame.height() / 2 - ownSize.height() / 2};
}

void TForm5::FormShow() {
  const QRect frame = owner_->frameGeometry();
  move(CentredOn(frame, frameGeometry().size()));
}

void TForm5::showEvent(QShowEvent* event) {
  // Moved before the base handler runs, because QDialog places a dialog itself if it has not been
  // moved yet.
  FormShow();
  QDialog::showEvent(event);
}

}  // namespace sky
