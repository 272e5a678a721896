// TForm1: the settings file on the controls, and whether they changed since it was read or
// written.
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

}  // namespace sky
