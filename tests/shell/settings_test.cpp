/*
 * Checks how the options travel between a Settings object, the settings file and the snapshots
 * that tell whether anything changed. Most tests write a small file, load it over a chosen
 * starting state and look at the fields, or save a Settings and compare the file's text. The
 * starting state matters: some bad values give the default, others keep what was there, and the
 * two can be told apart only if they differ. Further tests make saving fail and check that the old
 * file survives. The last ones compare snapshots, and use the file's own list of keys to show that
 * none is left out.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common/safe_file.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// The window's state before loading: unchecked boxes, today's date in the shutdown lists, the
// edits' initial texts. A load must replace every one of these that the file (or a default) sets.
Settings WindowBeforeLoading() {
  Settings s;
  s.autoLevel = false;
  s.markerVisible = false;
  // The default is 2, so a load that skipped this field would show.
  s.timeStop = 1;
  // The day and month fields are list positions counted from 0: 21 stands for Day=22 and 11 for
  // Month=12. The hour needs no shift, since its list starts at 0 too.
  s.dayIndex = 21;
  s.monthIndex = 11;
  s.hourIndex = 17;
  return s;
}

// Every option away from its default.
Settings EveryOptionChanged() {
  // The detector and the web server are left at their defaults here, so a save of this into a new
  // file writes just the two older sections. Tests that want the other sections set those fields
  // themselves.
  Settings s;
  s.frequency = 22050;
  s.typeFilter = FilterChoice::kBandPass;
  s.filter = true;
  s.filterLevel = 3;
  s.autoLevel = false;
  s.autoLevelShift = -12;
  s.ignoreLongSignal = true;
  s.timeIgnore = 45;
  s.timeStop = 4;
  s.noSaveFiles = true;
  s.triggerLevel = 77;
  s.autoFillChart = true;
  s.markerVisible = false;
  s.enableFillWave = true;
  s.waveViewMode = ViewMode::kSpectrum;
  s.contrastOfSpectrogramma = 33;
  s.deleteEventFiles = true;
  s.autoSave = true;
  s.autoSavePeriod = 15;
  s.shutDownEnable = true;
  // Saved as Day=31, Month=2 and Hour=23, the upper ends of the day and hour lists.
  s.dayIndex = 30;
  s.monthIndex = 1;
  s.hourIndex = 23;
  return s;
}

// GoogleTest builds a new fixture object for each test, so no test sees a file that another one
// left behind.
class SettingsTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
  // recorded.
  void WriteFile(const std::string& text) { ASSERT_TRUE(WriteFileReplacing(path_, text)); }
  // ASSERT cannot be used in a function that returns a value, hence EXPECT; after a failed read
  // the test goes on with whatever bytes holds.
  std::string ReadFile() {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path_, bytes));
    return bytes;
  }
  // Takes the starting state by value and returns the loaded one, so the caller can still compare
  // with its original. It expects a complete load; a test of a load that stops early must call
  // LoadSettings itself.
  Settings Load(Settings before = Settings{}) {
    const auto result = LoadSettings(path_, before);
    EXPECT_TRUE(result.complete) << result.error;
    return before;
  }

  // The order of these three members matters: dir_ is built from temp_ and path_ from dir_, and
  // members are initialized in the order of their declaration.
  test::TempFolder temp_{"sky_settings"};
  const fs::path dir_ = temp_.path();
  const fs::path path_ = dir_ / kSettingsFileName;
};

// Loading starts from values that differ from the defaults, so the result shows that a missing
// file assigns the defaults and does not just leave the fields alone.
TEST_F(SettingsTest, NoFileGivesEveryDefault) {
  Settings s = WindowBeforeLoading();
  const auto result = LoadSettings(path_, s);
  EXPECT_TRUE(result.complete);
  EXPECT_TRUE(result.error.empty());
  EXPECT_TRUE(result.notice.empty());
  EXPECT_EQ(s, Settings{});
  // Spelled out because the comparison with Settings{} would still pass if a default in the struct
  // were changed by mistake.
  EXPECT_EQ(s.frequency, 44100);
  EXPECT_EQ(s.filterLevel, 2);
  EXPECT_TRUE(s.autoLevel);
  EXPECT_EQ(s.timeStop, 2);
  EXPECT_EQ(s.triggerLevel, 20);
  EXPECT_TRUE(s.markerVisible);
  EXPECT_EQ(s.waveViewMode, ViewMode::kNone);
  EXPECT_EQ(s.contrastOfSpectrogramma, 10);
  EXPECT_EQ(s.autoSavePeriod, 30);
  EXPECT_EQ(s.dayIndex, 0);
  EXPECT_EQ(s.monthIndex, 0);
  EXPECT_EQ(s.hourIndex, 0);
  EXPECT_FALSE(fs::exists(path_)) << "loading creates no file";
}

// The whole file is compared byte for byte, so the order of the keys, their spelling and the blank
// line between the sections are all fixed here. Renaming or moving a key breaks this test on
// purpose or by accident alike.
TEST_F(SettingsTest, NewFileHoldsEveryKeyInWriteOrderUnderItsSectionSpelling) {
  ASSERT_TRUE(SaveSettings(path_, EveryOptionChanged()));
  EXPECT_EQ(ReadFile(),
            "[Record_Options]\r\n"
            "Frequency=22050\r\nTypeFilter=1\r\nFilter=On\r\nFilterLevel=3\r\nAutoLevel=Off\r\n"
            "AutoLevelShift=-12\r\nIgnoreLongSignal=On\r\nTimeIgnore=45\r\nTimeStop=4\r\n"
            "TriggerLevel=77\r\nNoSaveFiles=On\r\n"
            "\r\n"
            "[Other_Options]\r\n"
            "AutoFillChart=On\r\nMarkerVisible=Off\r\nEnableFillWave=On\r\n"
            "WaveViewMode=spectroscope\r\nContrastOfSpectrogramma=33\r\nDeleteEventFiles=On\r\n"
            "AutoSave=On\r\nAutoSavePeriod=15\r\nShutDownEnable=On\r\nDay=31\r\nMonth=2\r\n"
            "Hour=23\r\n");
}

// While the detector is at its default, the file gets no section for it. Once the tone detector is
// chosen, its section is added at the end and the text before it stays byte for byte the same.
TEST_F(SettingsTest, TheToneDetectorHasASectionOfItsOwnWrittenOnceItWasChosen) {
  Settings tone = EveryOptionChanged();
  ASSERT_TRUE(SaveSettings(path_, tone));
  const std::string without = ReadFile();
  EXPECT_EQ(without.find("Tone_Detector"), std::string::npos);

  // The values stand in the order of the section's keys: kind, tone, threshold, Doppler width and
  // shortest echo.
  tone.detector = {DetectorKind::kTone, 1234.5, 14, 25, 0.05};
  ASSERT_TRUE(SaveSettings(path_, tone));
  // The other sections as they were, then this one after them.
  const std::string with = ReadFile();
  const std::string section =
      "[Tone_Detector]\r\nDetector=tone\r\nTone=1234.5\r\nThresholdDb=14\r\nDopplerHz=25\r\n"
      "MinEcho=0.05\r\n";
  EXPECT_EQ(with.substr(0, without.size()), without);
  ASSERT_GE(with.size(), section.size());
  EXPECT_EQ(with.substr(with.size() - section.size()), section);
  // Between the old text and the new section there may be only line ends: the first other
  // character must be the section's opening bracket.
  EXPECT_EQ(with.find_first_not_of("\r\n", without.size()), with.size() - section.size());
  EXPECT_EQ(Load(), tone);
  // Back to the amplitude trigger: the section stays and says so.
  tone.detector.kind = DetectorKind::kAmplitude;
  ASSERT_TRUE(SaveSettings(path_, tone));
  EXPECT_NE(ReadFile().find("[Tone_Detector]\r\nDetector=amplitude\r\n"), std::string::npos);
  // The full comparison also shows that the tone's own values, such as 1234.5, are kept while the
  // amplitude trigger is in use.
  EXPECT_EQ(Load(), tone);
}

TEST_F(SettingsTest, ASaveBackToTheTriggerIsKeptOnceTheFileHasAToneSection) {
  // The tone detector chosen with every other value at its default: choosing the amplitude
  // trigger again and saving must not leave the old choice in the file.
  WriteFile("[Tone_Detector]\r\nDetector=tone\r\nTone=1000\r\n");
  ASSERT_EQ(Load().detector.kind, DetectorKind::kTone);
  // Settings{} alone would not bring the section into a file. Here the section is already there,
  // and that must be enough to have it written.
  ASSERT_TRUE(SaveSettings(path_, Settings{}));
  EXPECT_EQ(Load().detector.kind, DetectorKind::kAmplitude);
  EXPECT_NE(ReadFile().find("Detector=amplitude"), std::string::npos) << ReadFile();

  // A file without the section gets none from a save of the defaults.
  std::filesystem::remove(path_);
  ASSERT_TRUE(SaveSettings(path_, Settings{}));
  EXPECT_EQ(ReadFile().find("Tone_Detector"), std::string::npos) << ReadFile();
}

TEST_F(SettingsTest, TheWebServerHasASectionOfItsOwnWrittenOnceItWasChosen) {
  // A file of every other option, saved with the web server untouched, is byte for byte the file
  // it was before the web server existed.
  Settings web = EveryOptionChanged();
  ASSERT_TRUE(SaveSettings(path_, web));
  const std::string without = ReadFile();
  EXPECT_EQ(without.find("Web_Server"), std::string::npos) << without;

  // In the order of the keys: enabled, address, token file.
  web.webServer = {true, "0.0.0.0:8081", "/var/lib/skyecholog/web-token"};
  ASSERT_TRUE(SaveSettings(path_, web));
  const std::string with = ReadFile();
  const std::string section =
      "[Web_Server]\r\nEnabled=On\r\nAddress=0.0.0.0:8081\r\n"
      "TokenFile=/var/lib/skyecholog/web-token\r\n";
  EXPECT_EQ(with.substr(0, without.size()), without);
  ASSERT_GE(with.size(), section.size());
  EXPECT_EQ(with.substr(with.size() - section.size()), section) << with;
  EXPECT_EQ(Load(), web);
  // Switched off again, with the defaults: the section stays and says so.
  web.webServer = WebServerSettings{};
  ASSERT_TRUE(SaveSettings(path_, web));
  // With the section already in the file, even default values are written out: the port 8080 alone
  // as address and an empty token file.
  EXPECT_NE(ReadFile().find("[Web_Server]\r\nEnabled=Off\r\nAddress=8080\r\nTokenFile=\r\n"),
            std::string::npos)
      << ReadFile();
  EXPECT_EQ(Load(), web);
  // What a missing section and missing keys give.
  WriteFile("[Web_Server]\r\nEnabled=On\r\n");
  // Only Enabled is in the file; the address and the token file take their defaults.
  EXPECT_EQ(Load().webServer, (WebServerSettings{true, "8080", ""}));
  std::filesystem::remove(path_);
  EXPECT_EQ(Load().webServer, WebServerSettings{});
}

// Unlike a bad Frequency, a bad value here does not end the load: it is complete, DopplerHz after
// the bad Tone is still read, and the notice names both refused values.
TEST_F(SettingsTest, AToneSettingThatIsNoNumberKeepsItsDefaultAndSaysSo) {
  WriteFile("[Tone_Detector]\r\nDetector=tones\r\nTone=1k\r\nDopplerHz=20\r\n");
  Settings s;
  const auto result = LoadSettings(path_, s);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(s.detector.kind, DetectorKind::kAmplitude);
  EXPECT_EQ(s.detector.toneHz, 1000);
  EXPECT_EQ(s.detector.dopplerHz, 20);
  EXPECT_NE(result.notice.find("Detector 'tones'"), std::string::npos) << result.notice;
  EXPECT_NE(result.notice.find("Tone '1k' in [Tone_Detector] is no number; 1000 is used"),
            std::string::npos)
      << result.notice;
}

// The second save goes over a file full of changed values and is loaded over the changed options,
// so a key that the save left out would show up with its old value.
TEST_F(SettingsTest, SavedFileReadsBackEveryOption) {
  const Settings changed = EveryOptionChanged();
  ASSERT_TRUE(SaveSettings(path_, changed));
  EXPECT_EQ(Load(), changed);

  const Settings defaults;
  ASSERT_TRUE(SaveSettings(path_, defaults));
  // No chosen view is written as the empty word, which chooses none and so keeps the view.
  Settings expected = defaults;
  expected.waveViewMode = changed.waveViewMode;
  EXPECT_EQ(Load(changed), expected) << "a save over an older file replaces every value";

  // The third view, the spectrum, has already made the round trip as part of EveryOptionChanged.
  for (auto mode : {ViewMode::kOscillogram, ViewMode::kSpectrogram}) {
    Settings s;
    s.waveViewMode = mode;
    ASSERT_TRUE(SaveSettings(path_, s));
    EXPECT_EQ(Load().waveViewMode, mode);
  }
}

// The keys must be found whatever the case of the header, since section names are compared without
// it.
TEST_F(SettingsTest, EitherSpellingOfTheRecordSectionReachesEveryRecordKey) {
  for (const char* header : {"[Record_Options]", "[Record_options]", "[RECORD_OPTIONS]"}) {
    WriteFile(std::string(header) + "\r\nTypeFilter=2\r\nFilterLevel=1\r\nTimeStop=3\r\n");
    const Settings s = Load();
    EXPECT_EQ(s.typeFilter, FilterChoice::kReject50Hz) << header;
    EXPECT_EQ(s.filterLevel, 1) << header;
    EXPECT_EQ(s.timeStop, 3) << header;
  }
}

// Keys that are in the file are changed where they stand, here TimeStop before Frequency. Missing
// ones follow the section's last entry, the unknown Mine included, and a missing section goes to
// the end of the file.
TEST_F(SettingsTest, SaveIntoAnExistingFileKeepsItsOrderSpellingAndOtherContent) {
  WriteFile(
      "[record_options]\r\nTimeStop=3\r\nFrequency=11025\r\nMine=kept\r\n"
      "[Station]\r\nName=\xcc\xee\xf1\xea\xe2\xe0\r\n");
  ASSERT_TRUE(SaveSettings(path_, Settings{}));
  const std::string text = ReadFile();
  EXPECT_EQ(text.find("[Record_Options]"), std::string::npos) << "no second record section";
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with these lines.
  EXPECT_EQ(text.rfind("[record_options]\r\nTimeStop=2\r\nFrequency=44100\r\nMine=kept\r\n"
                       "TypeFilter=0\r\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("[Station]\r\nName=\xcc\xee\xf1\xea\xe2\xe0\r\n"), std::string::npos);
  EXPECT_GT(text.find("[Other_Options]"), text.find("[Station]"));
}

// The text "On " counts as On because blanks around a value are dropped when it is read. An empty
// value switches off even AutoLevel, whose default is on: the key is there, so the default is not
// used.
TEST_F(SettingsTest, OnlyExactOnSwitchesOn) {
  struct Case {
    const char* text;
    bool on;
  };
  const Case cases[] = {{"On", true}, {"on", false}, {"ON", false}, {"Off", false},
                        {"1", false}, {"", false},   {"On ", true}};
  for (const auto& c : cases) {
    WriteFile(std::string("[Record_Options]\r\nAutoLevel=") + c.text + "\r\nFilter=" + c.text +
              "\r\n[Other_Options]\r\nShutDownEnable=" + c.text + "\r\n");
    const Settings s = Load(EveryOptionChanged());
    EXPECT_EQ(s.autoLevel, c.on) << "'" << c.text << "'";
    EXPECT_EQ(s.filter, c.on) << "'" << c.text << "'";
    EXPECT_EQ(s.shutDownEnable, c.on) << "'" << c.text << "'";
  }
}

// One text goes to two keys that treat it differently. 300 is 256 + 44, so the trigger level keeps
// 44 while the contrast stops at 99; -1 gives 255 and 1. Text that is no integer gives the
// defaults 20 and 10, not the 77 and 33 held before the load.
TEST_F(SettingsTest, IntegerKeysTakeHexAndFallBackToTheirDefaults) {
  struct Case {
    const char* text;
    int triggerLevel;
    int contrast;
  };
  // TriggerLevel keeps the low 8 bits; the contrast stays within its control's 1..99.
  const Case cases[] = {
      {"300", 44, 99}, {"$2C", 44, 44}, {"0x2c", 44, 44}, {"0X2C", 44, 44}, {"-1", 255, 1},
      {"abc", 20, 10}, {"", 20, 10},    {"12.0", 20, 10}, {"0", 0, 1},      {"$FFFFFFFF", 255, 1},
  };
  for (const auto& c : cases) {
    WriteFile(std::string("[Record_Options]\r\nTriggerLevel=") + c.text +
              "\r\n[Other_Options]\r\nContrastOfSpectrogramma=" + c.text + "\r\n");
    const Settings s = Load(EveryOptionChanged());
    EXPECT_EQ(s.triggerLevel, c.triggerLevel) << "'" << c.text << "'";
    EXPECT_EQ(s.contrastOfSpectrogramma, c.contrast) << "'" << c.text << "'";
  }
}

// Numbers with a range go to its nearer end: -40 becomes -25, 1000 becomes 600, 0 becomes 1 and 90
// becomes 60. Choices have no nearer end, so each has its own rule: the filter falls back to none,
// the sensitivity and the view stay as they were.
TEST_F(SettingsTest, ValuesOutsideTheChoicesFollowTheirControls) {
  WriteFile(
      "[Record_Options]\r\nTypeFilter=7\r\nFilterLevel=9\r\nAutoLevelShift=-40\r\n"
      "TimeIgnore=1000\r\nTimeStop=0\r\n[Other_Options]\r\nWaveViewMode=Oscilloscope\r\n"
      "AutoSavePeriod=90\r\n");
  // Its sensitivity is 3 and the default is 2, so keeping the old value can be told from taking
  // the default.
  Settings before = EveryOptionChanged();
  const Settings s = Load(before);
  EXPECT_EQ(s.typeFilter, FilterChoice::kNone) << "an unknown filter means no filter";
  EXPECT_EQ(s.filterLevel, before.filterLevel) << "an unknown sensitivity changes nothing";
  EXPECT_EQ(s.waveViewMode, before.waveViewMode) << "an unknown view word runs no view";
  EXPECT_EQ(s.autoLevelShift, -25);
  EXPECT_EQ(s.timeIgnore, 600);
  EXPECT_EQ(s.timeStop, 1);
  EXPECT_EQ(s.autoSavePeriod, 60);
}

// The trigger level is cut to 8 bits before its range is applied, so 300 becomes 44, which is
// within 1..127 and is the value named. 200 fits in 8 bits and is named as 127. The warning still
// quotes the number as it stands in the file.
TEST_F(SettingsTest, AValueOutsideItsControlsRangeIsSaidWithTheValueUsed) {
  struct Case {
    const char* line;     // under its section
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {"[Record_Options]\r\nTriggerLevel=300",
       "TriggerLevel 300 in PATH is outside 1..127, the "
       "range of its control; 44 is used"},
      {"[Record_Options]\r\nTriggerLevel=200",
       "TriggerLevel 200 in PATH is outside 1..127, the "
       "range of its control; 127 is used"},
      {"[Record_Options]\r\nTriggerLevel=0",
       "TriggerLevel 0 in PATH is outside 1..127, the "
       "range of its control; 1 is used"},
      {"[Record_Options]\r\nTriggerLevel=127", ""},
      {"[Record_Options]\r\nTriggerLevel=1", ""},
      {"[Record_Options]\r\nTimeStop=9",
       "TimeStop 9 in PATH is outside 1..4, the range of its "
       "control; 4 is used"},
      {"[Record_Options]\r\nTimeIgnore=2",
       "TimeIgnore 2 in PATH is outside 3..600, the range of "
       "its control; 3 is used"},
      {"[Record_Options]\r\nAutoLevelShift=16",
       "AutoLevelShift 16 in PATH is outside -25..15, "
       "the range of its control; 15 is used"},
      {"[Record_Options]\r\nFilterLevel=0", "FilterLevel 0 in PATH is outside 1..3; 2 is used"},
      {"[Other_Options]\r\nAutoSavePeriod=4",
       "AutoSavePeriod 4 in PATH is outside 5..60, the "
       "range of its control; 5 is used"},
      {"[Other_Options]\r\nContrastOfSpectrogramma=100",
       "ContrastOfSpectrogramma 100 in PATH is outside 1..99, the range of its control; 99 is "
       "used"},
      {"[Other_Options]\r\nMonth=13",
       "Month 13 in PATH is outside 1..12; no entry of its list "
       "is chosen"},
      {"[Other_Options]\r\nHour=23", ""},
  };
  for (const auto& c : cases) {
    WriteFile(std::string(c.line) + "\r\n");
    // Starts from the defaults, so the sensitivity kept for FilterLevel=0 is 2, the number that
    // its warning names.
    Settings settings;
    const SettingsLoadResult result = LoadSettings(path_, settings);
    std::vector<std::string> expected;
    if (*c.warning != '\0') {
      std::string text = c.warning;
      // The temporary folder's name is not known beforehand, so PATH is filled in here. A warning
      // in the table must contain it, or replace throws.
      text.replace(text.find("PATH"), 4, path_.string());
      expected.push_back(text);
    }
    // Comparing the whole list also catches a second warning, or one for a value within its range.
    EXPECT_EQ(result.rangeWarnings, expected) << c.line;
  }
  // What is kept is the low 8 bits, as before; the control and the recorder take it in range.
  WriteFile("[Record_Options]\r\nTriggerLevel=300\r\n");
  EXPECT_EQ(Load().triggerLevel, 44);
  // This function applies the control's range to the kept byte: 44 passes unchanged, 200 is
  // lowered to 127 and 0 is raised to 1.
  EXPECT_EQ(BoundTriggerLevelSetting(44), 44);
  EXPECT_EQ(BoundTriggerLevelSetting(200), 127);
  EXPECT_EQ(BoundTriggerLevelSetting(0), 1);
}

// Both ends of the range load as they are, and their neighbours 0 and 5 are moved onto them.
TEST_F(SettingsTest, StopAfterLoadsWithinOneToFour) {
  const struct {
    const char* text;
    int timeStop;
  } cases[] = {{"-3", 1}, {"0", 1}, {"1", 1}, {"4", 4}, {"5", 4}, {"99", 4}};
  for (const auto& c : cases) {
    WriteFile(std::string("[Record_Options]\r\nTimeStop=") + c.text + "\r\n");
    EXPECT_EQ(Load().timeStop, c.timeStop) << c.text;
  }
}

// Frequency is read first, and text that is no integer there ends the load with an error.
// TypeFilter, TriggerLevel and the other section must then have no effect, and no defaults may be
// filled in either.
TEST_F(SettingsTest, FrequencyThatIsNoIntegerStopsReadingThere) {
  WriteFile(
      "[Record_Options]\r\nFrequency=22k\r\nTypeFilter=2\r\nTriggerLevel=50\r\n"
      "[Other_Options]\r\nAutoSave=On\r\nDay=9\r\n");
  const Settings before = WindowBeforeLoading();
  Settings s = before;
  const auto result = LoadSettings(path_, s);
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.error, "'22k' is not a valid integer value");
  EXPECT_EQ(s, before) << "no key after Frequency is taken";
}

TEST_F(SettingsTest, FrequencyInHexIsAcceptedAndAnUnsupportedRateIsNotTaken) {
  // Hex 5622 is 20480 + 1536 + 34 = 22050, one of the supported rates.
  WriteFile("[Record_Options]\r\nFrequency=$5622\r\n");
  EXPECT_EQ(Load().frequency, 22050);

  WriteFile("[Record_Options]\r\nFrequency=8000\r\nTypeFilter=2\r\n");
  Settings s;
  // Neither the file's 8000 nor the default 44100, so the check below shows that the rate from
  // before the load is kept.
  s.frequency = 11025;
  const auto result = LoadSettings(path_, s);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(s.frequency, 11025);
  EXPECT_EQ(s.typeFilter, FilterChoice::kReject50Hz) << "reading goes on after the rate";
  EXPECT_NE(result.notice.find("8000"), std::string::npos) << result.notice;
  EXPECT_NE(result.notice.find(path_.string()), std::string::npos) << result.notice;
}

// A date or hour outside its list loads as -1, no entry chosen. Saving adds 1 to the day and
// month, so they are written as 0, while the hour is written as it is, -1. Each of these loads as
// no choice again.
TEST_F(SettingsTest, DateOutsideTheListsLeavesNoSelectionAndIsWrittenAsZeroOrMinusOne) {
  struct Case {
    const char* day;
    const char* month;
    const char* hour;
    int dayIndex, monthIndex, hourIndex;
    const char* written;
  };
  const Case cases[] = {
      {"40", "13", "24", -1, -1, -1, "Day=0\r\nMonth=0\r\nHour=-1\r\n"},
      {"0", "0", "-1", -1, -1, -1, "Day=0\r\nMonth=0\r\nHour=-1\r\n"},
      {"31", "12", "23", 30, 11, 23, "Day=31\r\nMonth=12\r\nHour=23\r\n"},
      {"1", "1", "0", 0, 0, 0, "Day=1\r\nMonth=1\r\nHour=0\r\n"},
  };
  for (const auto& c : cases) {
    WriteFile(std::string("[Other_Options]\r\nDay=") + c.day + "\r\nMonth=" + c.month +
              "\r\nHour=" + c.hour + "\r\n");
    const Settings s = Load(WindowBeforeLoading());
    EXPECT_EQ(s.dayIndex, c.dayIndex) << c.day;
    EXPECT_EQ(s.monthIndex, c.monthIndex) << c.month;
    EXPECT_EQ(s.hourIndex, c.hourIndex) << c.hour;
    // In a new file Day, Month and Hour are the last lines, which the check of the ending relies
    // on. In the old file they would keep their place and other keys would follow them.
    fs::remove(path_);
    ASSERT_TRUE(SaveSettings(path_, s));
    const std::string text = ReadFile();
    EXPECT_EQ(text.substr(text.size() - std::string(c.written).size()), c.written) << c.day;
  }
}

TEST_F(SettingsTest, RefusedSaveLeavesTheOldFileAndSaysWhere) {
  ASSERT_TRUE(SaveSettings(path_, EveryOptionChanged()));
  const std::string good = ReadFile();

  // A file-size limit below the file's size refuses the write for any user, root included.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write goes beyond the limit. Ignored, it lets the
  // write fail with an error that SaveSettings can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard one stays, so the old limit can be set again without
  // special rights.
  struct rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool saved = SaveSettings(path_, Settings{}, &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and handler are put back before the checks, because both hold for the whole process: a
  // check that failed under them could not write a long message to a log file, and later tests
  // would be hit too.
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(error, "Unable to write to " + path_.string());
  EXPECT_EQ(ReadFile(), good);
  // The one entry is the settings file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// The settings file's own protection holds, for root too: a write-protected file, or one with a
// second name, is left as it was.
TEST_F(SettingsTest, AProtectedSettingsFileIsNotReplaced) {
  const std::string good = "[Record_Options]\r\nFrequency=11025\r\n";
  // First a file without write permission, then a writable one with a second hard link.
  for (const bool readOnly : {true, false}) {
    ASSERT_TRUE(WriteFileReplacing(path_, good));
    const fs::path second = dir_ / "second.ini";
    if (readOnly) {
      fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
    } else {
      fs::create_hard_link(path_, second);
    }
    std::string error;
    EXPECT_FALSE(SaveSettings(path_, EveryOptionChanged(), &error)) << readOnly;
    EXPECT_EQ(error, "Unable to write to " + path_.string());
    EXPECT_EQ(ReadFile(), good);
    if (!readOnly) {
      // Putting a new file in place of the name would cut it off from second.ini and lower the
      // count to 1.
      EXPECT_EQ(fs::hard_link_count(path_), 2u);
    }
    // Gives the owner full rights again and removes the second name before the next round. In the
    // read-only round there is no second name, and fs::remove then just returns false.
    fs::permissions(path_, fs::perms::owner_all);
    fs::remove(second);
  }
}

// Saving does not create the folder; it reports the same error as any other refused write.
TEST_F(SettingsTest, SaveIntoAMissingFolderFails) {
  std::string error;
  const auto missing = dir_ / "no" / kSettingsFileName;
  EXPECT_FALSE(SaveSettings(missing, Settings{}, &error));
  EXPECT_EQ(error, "Unable to write to " + missing.string());
}

TEST_F(SettingsTest, FolderInTheFilesPlaceReadsAsNoFileAndIsNeverReplaced) {
  // Makes path_ itself a folder, and one that is not empty, so that losing it would show.
  fs::create_directories(path_ / "inside");
  Settings s = EveryOptionChanged();
  // IniFile::Load reports a folder as an error, but here the load still counts as complete and
  // gives the defaults.
  EXPECT_TRUE(LoadSettings(path_, s).complete);
  EXPECT_EQ(s.frequency, 44100);
  std::string error;
  EXPECT_FALSE(SaveSettings(path_, Settings{}, &error));
  EXPECT_EQ(error, "Unable to write to " + path_.string());
  EXPECT_TRUE(fs::is_directory(path_ / "inside"));
}

TEST(SettingsSnapshotTest, TakesEveryOptionAndKeepsTheViewWhenNoneIsChosen) {
  const Settings s = EveryOptionChanged();
  // Left untaken until the last check of this test.
  SettingsSnapshot never;
  SettingsSnapshot snapshot;
  TakeSettingsSnapshot(s, snapshot);
  EXPECT_EQ(snapshot.options, s);

  const struct {
    ViewMode chosen;
    ViewMode kept;
  } views[] = {{ViewMode::kOscillogram, ViewMode::kOscillogram},
               {ViewMode::kSpectrogram, ViewMode::kSpectrogram},
               {ViewMode::kNone, ViewMode::kSpectrogram}};
  // The rounds share one snapshot and depend on their order: the last one chooses no view, so the
  // spectrogram taken in the round before must still be there.
  for (const auto& v : views) {
    Settings changed = s;
    changed.waveViewMode = v.chosen;
    TakeSettingsSnapshot(changed, snapshot);
    EXPECT_EQ(snapshot.options.waveViewMode, v.kept);
  }

  // A saved snapshot never taken (the settings could not be read) makes closing ask, even when
  // the options are the defaults.
  SettingsSnapshot defaults;
  TakeSettingsSnapshot(Settings{}, defaults);
  EXPECT_FALSE(SameSettings(defaults, never));
}

// Each key of the settings file, set away from a saved file, must make closing ask: an option
// that the snapshot missed would go unnoticed here.
TEST_F(SettingsTest, ChangingAnyKeyOfTheFileChangesTheSnapshot) {
  // Each value must differ from what the base below saves. That is why AutoLevel is On here: the
  // base switches it off, although its default is on.
  const std::map<std::string, std::string> changedValue = {
      {"Frequency", "22050"},
      {"TypeFilter", "1"},
      {"Filter", "On"},
      {"FilterLevel", "3"},
      {"AutoLevel", "On"},
      {"AutoLevelShift", "-12"},
      {"IgnoreLongSignal", "On"},
      {"TimeIgnore", "45"},
      {"TimeStop", "4"},
      {"TriggerLevel", "77"},
      {"NoSaveFiles", "On"},
      {"AutoFillChart", "On"},
      {"MarkerVisible", "Off"},
      {"EnableFillWave", "On"},
      {"WaveViewMode", "spectroscope"},
      {"ContrastOfSpectrogramma", "33"},
      {"DeleteEventFiles", "On"},
      {"AutoSave", "On"},
      {"AutoSavePeriod", "15"},
      {"ShutDownEnable", "On"},
      {"Day", "31"},
      {"Month", "2"},
      {"Hour", "23"},
  };
  // Automatic level off, so that the trigger level counts too.
  Settings base;
  base.autoLevel = false;
  ASSERT_TRUE(SaveSettings(path_, base));
  const std::string saved = ReadFile();
  SettingsSnapshot savedSnapshot;
  // Taken from the loaded file and not from base, so that both sides of the later comparisons have
  // gone through the same load.
  TakeSettingsSnapshot(Load(), savedSnapshot);

  std::set<std::string> keysInFile;
  for (size_t line = 0; line < saved.size();) {
    const size_t end = saved.find("\r\n", line);
    const size_t equals = saved.find('=', line);
    // Headers and blank lines have no equals sign before their line end, so they are skipped. If
    // no equals sign follows at all, npos is not below end and nothing is inserted.
    if (equals < end) keysInFile.insert(saved.substr(line, equals - line));
    line = end == std::string::npos ? saved.size() : end + 2;
  }
  std::set<std::string> keysInTable;
  for (const auto& [key, value] : changedValue) keysInTable.insert(key);
  // Compared in both directions: a key added to the file without a row in the table fails here,
  // and so does a row whose key is no longer written. The tone and web sections are absent because
  // the base leaves them at their defaults.
  ASSERT_EQ(keysInFile, keysInTable) << "every key the file holds needs a changed value here";

  for (const auto& [key, value] : changedValue) {
    std::string text = saved;
    // The line break before the key keeps Filter= from matching inside TypeFilter=. It is there
    // for every key, since the file begins with a header; adding 1 steps over it to the key
    // itself.
    const size_t start = text.find("\n" + key + "=") + 1;
    const size_t end = text.find("\r\n", start);
    text.replace(start, end - start, key + "=" + value);
    WriteFile(text);
    // A new snapshot for each key, because a snapshot used again would keep its earlier view when
    // none is chosen.
    SettingsSnapshot current;
    TakeSettingsSnapshot(Load(), current);
    EXPECT_FALSE(SameSettings(current, savedSnapshot)) << key << "=" << value;
  }
  // The counterpart to the loop: the untouched file must compare as the same, otherwise the
  // differences found above would prove nothing.
  WriteFile(saved);
  SettingsSnapshot unchanged;
  TakeSettingsSnapshot(Load(), unchanged);
  EXPECT_TRUE(SameSettings(unchanged, savedSnapshot));
}

// With automatic level on in both, a trigger level of 57 against 20 makes no difference, but a
// contrast of 11 against 10 still does. With it off in both, the trigger level counts. If the
// automatic level itself differs, the snapshots are not the same.
TEST(SettingsSnapshotTest, TriggerLevelCountsOnlyWhenTheSavedOneHadNoAutomaticLevel) {
  struct Case {
    bool savedAutoLevel;
    bool currentAutoLevel;
    int currentTrigger;
    int currentContrast;
    bool same;
  };
  const Case cases[] = {
      {true, true, 20, 10, true},   {true, true, 57, 10, true},  {false, false, 57, 10, false},
      {false, false, 20, 10, true}, {true, true, 57, 11, false}, {false, true, 57, 10, false},
      {true, false, 57, 10, false},
  };
  for (const auto& c : cases) {
    Settings saved;
    saved.autoLevel = c.savedAutoLevel;
    // The saved side keeps the default trigger level 20 and contrast 10, which the numbers in the
    // table are compared with.
    Settings current = saved;
    current.autoLevel = c.currentAutoLevel;
    current.triggerLevel = static_cast<uint8_t>(c.currentTrigger);
    current.contrastOfSpectrogramma = c.currentContrast;
    SettingsSnapshot savedSnapshot, currentSnapshot;
    TakeSettingsSnapshot(saved, savedSnapshot);
    TakeSettingsSnapshot(current, currentSnapshot);
    // The current snapshot goes first and the saved one second; the order matters, since it is the
    // saved one that decides whether the trigger level counts.
    EXPECT_EQ(SameSettings(currentSnapshot, savedSnapshot), c.same)
        << c.savedAutoLevel << c.currentAutoLevel << " " << c.currentTrigger << " "
        << c.currentContrast;
  }
}

}  // namespace
}  // namespace sky
