// TForm1: the event table's handlers and what the table tells the window.
#include <QCheckBox>

#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"

namespace sky {

void TForm1::DelEventClick() {
  if (log_.Table().EventCount() < 1) return;
  if (dialogs_->Message(windowTitle(), "Удалить текущее событие?", BoxIcon::Warning,
                        BoxButtons::YesNo) != BoxAnswer::Yes) {
    return;
  }
  log_.DeleteCurrentEvent(controlPanel_->DelEventFileCheckBox->isChecked());
}

void TForm1::eventtableClick() { log_.Table().ShowCurrentRowFile(); }

void TForm1::popupenable() { log_.Table().EnableTableCommands(); }

void TForm1::popupdisable() { log_.Table().DisableTableCommands(); }

void TForm1::ShowRowFile(int row) {
  if (const auto path = log_.AudioPathOfRow(row)) FileView(*path);
}

void TForm1::ShowCurrentRowFile() {
  if (log_.Table().EventCount() == 0) return;
  if (const auto path = log_.AudioPathOfRow(log_.Table().CurrentRow())) FileView(*path);
}

void TForm1::ClearSignalView() { WavBoxClear(); }

void TForm1::PopupChanged() { actions_->ApplyPopup(log_.Table().Popup()); }

}  // namespace sky
