// The message, question and file boxes the window shows. The window asks through this interface
// only, so that tests can answer the boxes; the program uses QtDialogs.
#pragma once

#include <QString>
#include <optional>

#include "eventlog/user_message.h"

namespace sky {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Main thread. A box with the caption, text, icon and buttons given; returns the button chosen
  // (closing the box counts as No, or Cancel where there is one, or Ok for an Ok box).
  virtual Answer Message(const QString& caption, const QString& text, MessageIcon icon,
                         AnswerButtons buttons) = 0;
  // Main thread. A file to open or to save as, the dialog titled title and starting at start (a
  // folder, or a file in it); nothing when cancelled. The save dialog adds defaultSuffix to a
  // typed name that has none, and asks before it replaces a file (the name with the suffix).
  virtual std::optional<QString> OpenFileName(const QString& title, const QString& start,
                                              const QString& filter) = 0;
  virtual std::optional<QString> SaveFileName(const QString& title, const QString& start,
                                              const QString& filter,
                                              const QString& defaultSuffix) = 0;
};

}  // namespace sky
