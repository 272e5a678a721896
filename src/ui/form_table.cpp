// TForm1: the event table's handlers.
#include <QCheckBox>

#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"

namespace sky {

void TForm1::DelEventClick() {
  if (log_.Table().EventCount() < 1) return;
  // The question names the row that goes, so that no other row is deleted unseen.
  const std::string_view name = log_.Table().Cell(log_.Table().CurrentRow(), kNameColumn);
  const QString question = "Удалить текущее событие " +
                           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                           "?";
  if (dialogs_->Message(windowTitle(), question, MessageIcon::Warning, AnswerButtons::YesNo) !=
      Answer::Yes) {
    return;
  }
  if (log_.DeleteCurrentEvent(controlPanel_->DelEventFileCheckBox->isChecked())) Fillchart();
}

void TForm1::eventtableClick() { log_.Table().ChooseCurrentRowAgain(); }

void TForm1::popupenable() { log_.Table().EnableTableCommands(); }

void TForm1::popupdisable() { log_.Table().DisableTableCommands(); }

}  // namespace sky
