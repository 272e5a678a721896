// Fakes for the auto-save and shutdown steps: every call is noted, in order, in one shared log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "eventlog/autosave.h"
#include "eventlog/history_log.h"
#include "eventlog/shutdown.h"
#include "eventlog/system_power.h"

namespace sky::test {

using CallLog = std::vector<std::string>;

// The words close FakeHistory's log entries, so kAutoSave is noted as "history autosave"; changing
// one changes what a test finds in the log.
inline std::string LabelWord(HistoryLabel label) {
  switch (label) {
    case HistoryLabel::kStart:
      return "start";
    case HistoryLabel::kAutoSave:
      return "autosave";
    case HistoryLabel::kShutdown:
      return "shutdown";
  }
  // Reached only when the label holds a value that none of the cases names.
  return "?";
}

// Plays the event table: a test sets the public fields to choose the answers. Only writing and
// marking as saved leave log entries; the three getters stay silent.
class FakeTable final : public TableWriter {
 public:
  explicit FakeTable(CallLog& log) : log_(log) {}
  std::size_t EventCount() const override { return events; }
  bool TableSaved() const override { return saved; }
  std::string TableName() const override { return name; }
  // The entry and the count come before the answer, so a failed write shows up too. The saved flag
  // stays as it was: only MarkTableSaved sets it.
  bool WriteCurrentTable() override {
    log_.push_back("write");
    ++writes;
    return writeSucceeds;
  }
  void MarkTableSaved() override {
    log_.push_back("saved");
    saved = true;
  }

  std::size_t events = 1;
  bool saved = false;
  std::string name = "noname";
  bool writeSucceeds = true;
  int writes = 0;

 private:
  // Held by reference so that several fakes can share one log and show the order between them; the
  // log must outlive the fake.
  CallLog& log_;
};

class FakeHistory final : public HistorySink {
 public:
  explicit FakeHistory(CallLog& log) : log_(log) {}
  void AppendHistory(HistoryLabel label) override { log_.push_back("history " + LabelWord(label)); }

 private:
  CallLog& log_;
};

class FakeDisplay final : public StatusDisplay {
 public:
  explicit FakeDisplay(CallLog& log) : log_(log) {}
  void ShowMessage(std::string_view text) override {
    log_.push_back("message " + std::string(text));
  }
  void ShowMode(std::string_view text) override { log_.push_back("mode " + std::string(text)); }
  // The pause is only noted, so a test does not wait: Pause(500) adds "pause 500" and returns at
  // once.
  void Pause(int milliseconds) override { log_.push_back("pause " + std::to_string(milliseconds)); }
  void ReportError(std::string_view text) override { log_.push_back("error " + std::string(text)); }

 private:
  CallLog& log_;
};

class FakeRecording final : public RecordingControl {
 public:
  explicit FakeRecording(CallLog& log) : log_(log) {}
  void StopRecording() override { log_.push_back("stop"); }

 private:
  CallLog& log_;
};

// Never switches anything off: it only notes the request and answers as told.
class FakePower final : public SystemPower {
 public:
  explicit FakePower(CallLog& log) : log_(log) {}
  bool PowerOff(std::string* error) override {
    log_.push_back("power off");
    // The reason is handed over only on a refusal and only when the caller passed somewhere to put
    // it.
    if (!refusal.empty() && error) *error = refusal;
    return refusal.empty();
  }
  // Empty means the request succeeds; other text makes PowerOff fail with that text as the reason.
  std::string refusal;

 private:
  CallLog& log_;
};

}  // namespace sky::test
