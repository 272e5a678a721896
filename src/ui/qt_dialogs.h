// The real boxes: QMessageBox and QFileDialog, owned by the main window.
#pragma once

#include "ui/dialogs.h"

class QWidget;

namespace sky {

class QtDialogs final : public Dialogs {
 public:
  // parent is borrowed: it must stay valid while boxes are shown.
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}
  Answer Message(const QString& caption, const QString& text, MessageIcon icon,
                 AnswerButtons buttons) override;
  // Both file methods return nullopt when the user cancels; a returned name is never empty.
  std::optional<QString> OpenFileName(const QString& title, const QString& start,
                                      const QString& filter) override;
  std::optional<QString> SaveFileName(const QString& title, const QString& start,
                                      const QString& filter, const QString& defaultSuffix) override;

 private:
  // Parent of each box, which keeps the box in front of that window.
  QWidget* parent_;
};

}  // namespace sky
