// TForm1: the settings file on the controls, and the question at closing.
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/settings_binding.h"

namespace sky {

SettingsLoadResult TForm1::LoadSettings() {
  return LoadSettingsIntoControls(settingsPath_, *settingsControls_);
}

bool TForm1::SaveSettings() {
  std::string error;
  if (SaveSettingsFromControls(settingsPath_, *settingsControls_, &error)) return true;
  Error(QString::fromStdString(error));
  return false;
}

void TForm1::N4Click() {
  if (!SaveSettings()) return;
  TakeSnapshotOfControls(*settingsControls_, savedSnapshot_);
  snapshotTaken_ = true;
}

bool TForm1::SettingsDiffer() {
  SettingsSnapshot current;
  TakeSnapshotOfControls(*settingsControls_, current);
  return !(snapshotTaken_ && SameSettings(current, savedSnapshot_));
}

bool TForm1::FormCloseQuery() {
  if (!SettingsDiffer()) return true;
  switch (dialogs_->Message(windowTitle(), "Сохранить текущие настройки?", MessageIcon::Question,
                            AnswerButtons::YesNoCancel)) {
    case Answer::Yes:
      SaveSettings();
      return true;
    case Answer::No:
      return true;
    default:
      return false;
  }
}

}  // namespace sky
