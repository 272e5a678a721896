// The INI reader and the settings load: any text loads, a reload of what would be written gives
// the same text, a written key reads back, and the settings load ends with a result.
#include <string>

#include "fuzz_input.h"
#include "shell/ini_file.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace sky;
  const std::string_view text = fuzz::Text(bytes, size);
  IniFile ini;
  ini.LoadText(text);
  const std::string written = ini.Text();
  IniFile reloaded;
  reloaded.LoadText(written);
  fuzz::Require(reloaded.Text() == written, "a written file reloads as itself");

  int value = 0;
  ParseIniInteger(text.substr(0, 32), value);
  for (const char* key : {"Frequency", "TriggerLevel", "WaveViewMode"}) {
    ini.ReadString("Record", key, "");
    ini.ReadInteger("Record", key, 0);
    ini.ReadSwitch("Record", key, false);
  }
  ini.WriteInteger("Record", "Frequency", 22050);
  ini.WriteSwitch("Other_Options", "AutoSave", true);
  fuzz::Require(ini.ReadInteger("Record", "Frequency", 0) == 22050, "a written integer reads back");
  fuzz::Require(ini.ReadSwitch("Other_Options", "AutoSave", false), "a written switch reads back");

  fuzz::MemoryFile file(bytes, size);
  if (!file.Ok()) return 0;
  Settings settings;
  const SettingsLoadResult result = LoadSettings(file.Path(), settings);
  fuzz::Require(result.complete || !result.error.empty(), "an early stop says why");
  return 0;
}
