// The window's side of the table commands, the report, auto-save and the scheduled shutdown:
// their boxes and file dialogs through Dialogs, their labels in the status row.
#pragma once

#include <QString>
#include <functional>

#include "eventlog/table_commands.h"

class QWidget;

namespace sky {

class Dialogs;
class EventTablePanel;

class WindowTableUi final : public TableCommandUi {
 public:
  struct Parts {
    QWidget& window;
    Dialogs& dialogs;
    EventTablePanel& table;
    std::function<void(int)> pause;            // holds the main thread
    std::function<void()> beforeFolderChange;  // stops a recording still running
  };
  explicit WindowTableUi(Parts parts) : p_(std::move(parts)) {}

  Answer Ask(const UserMessage& message, AnswerButtons buttons) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& folder,
                                                      std::string_view fileName) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const std::filesystem::path& folder) override;
  std::string ModeText() const override;
  void BeforeAudioFolderChange() override;
  void ShowMessage(std::string_view text) override;
  void ShowMode(std::string_view text) override;
  void Pause(int milliseconds) override;
  void ReportError(std::string_view text) override;

 private:
  Parts p_;
};

}  // namespace sky
