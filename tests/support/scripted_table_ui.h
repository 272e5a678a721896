// A TableCommandUi that answers from a script and notes every box, dialog and label in order.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/table_commands.h"
#include "support/scripted_answers.h"

namespace sky::test {

// A question with no answer left fails the test.
class ScriptedTableUi final : public TableCommandUi, public ScriptedAnswers {
 public:
  // Dialog choices in order; nothing = Cancel. A missing entry fails the test.
  std::deque<std::optional<std::filesystem::path>> files;
  // Runs when the audio folder is about to change, after the dialog's checks.
  std::function<void()> onBeforeFolderChange;
  std::vector<std::string> calls;
  std::string mode = " Режим: Стоп";
  std::string message = "noname";

  Answer Ask(const UserMessage& m, AnswerButtons buttons) override {
    calls.push_back("ask " + (m.caption.empty() ? std::string("[std]") : m.caption) + " " + m.text);
    const int before = unanswered;
    const Answer answer = NextAnswer(buttons);
    if (unanswered != before) ADD_FAILURE() << "unexpected box: " << m.text;
    return answer;
  }
  std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& folder,
                                                      std::string_view fileName) override {
    calls.push_back("save dialog " + std::string(fileName));
    lastFolder = folder;
    return Next();
  }
  std::optional<std::filesystem::path> ChooseOpenFile(
      const std::filesystem::path& folder) override {
    calls.push_back("open dialog");
    lastFolder = folder;
    return Next();
  }
  std::string ModeText() const override { return mode; }
  void ShowMessage(std::string_view text) override { message = text; }
  void ShowMode(std::string_view text) override {
    mode = text;
    calls.push_back("mode" + mode);
  }
  void Pause(int ms) override { calls.push_back("pause " + std::to_string(ms)); }
  void ReportError(std::string_view text) override {
    calls.push_back("error " + std::string(text));
  }
  void BeforeAudioFolderChange() override {
    calls.push_back("hold recorder");
    if (onBeforeFolderChange) onBeforeFolderChange();
  }

  std::filesystem::path lastFolder;

 private:
  std::optional<std::filesystem::path> Next() {
    if (files.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return std::nullopt;
    }
    auto f = files.front();
    files.pop_front();
    return f;
  }
};

}  // namespace sky::test
