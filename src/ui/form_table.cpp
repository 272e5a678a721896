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
  if (dialogs_->Message(windowTitle(), "Удалить текущее событие?", MessageIcon::Warning,
                        AnswerButtons::YesNo) != Answer::Yes) {
    return;
  }
  if (log_.DeleteCurrentEvent(controlPanel_->DelEventFileCheckBox->isChecked())) Fillchart();
}

void TForm1::eventtableClick() { log_.Table().ChooseCurrentRowAgain(); }

void TForm1::popupenable() { log_.Table().EnableTableCommands(); }

void TForm1::popupdisable() { log_.Table().DisableTableCommands(); }

}  // namespace sky
