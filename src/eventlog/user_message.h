// A message box as the core asks for one: its text, caption, icon and buttons, and the answer.
// Both front ends and the window's dialogs use these types; the window only draws them.
#pragma once

#include <string>

namespace sky {

enum class MessageIcon { kInformation, kWarning, kError, kQuestion };

enum class AnswerButtons { kOk, kYesNo, kYesNoCancel };

// Closing a box counts as No, or Cancel where there is one, or Ok for an Ok box.
enum class Answer { kYes, kNo, kCancel, kOk };

// An empty caption asks for the platform's standard dialog of that kind (its own caption and
// buttons); a caption given asks for a message box with that caption and icon.
struct UserMessage {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::kWarning;
};

}  // namespace sky
