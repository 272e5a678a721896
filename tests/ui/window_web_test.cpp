// The window's web page on its own: served only while recording with the setting on, refused with
// a notice where the headless recorder refuses to start, and stopped while the recording's calls
// go on being served.
#include "ui/window_web.h"

#include <QTest>
#include <atomic>
#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "recording/recording_clock.h"
#include "recording/shared_state.h"
#include "support/temp_folder.h"
#include "web/http_client.h"

namespace sky::test {

class WindowWebTest : public QObject {
  Q_OBJECT
 private slots:
  void servesOnlyWhatTheSettingAndTheRecordingAllow();
  void showsTheWindowsLiveValues();
  void stopsWhileTheRecordingsCallsAreServed();
};

namespace {

struct Station {
  Station() : folder("sky_window_web"), log(folder.path()), clock(1798192800) {
    web = std::make_unique<WindowWeb>(
        WindowWeb::Parts{log, shared, clock, [this] { return level.load(); }, [] { return 2.5; },
                         [this](const std::function<bool()>& finished) {
                           ++servings;
                           while (!finished()) QTest::qWait(1);
                         },
                         [this](const std::string& text) { notices.push_back(text); }});
  }
  HttpAnswer Status() const { return Get("127.0.0.1", web->Port().value_or(0), "/api/status"); }

  TempFolder folder;
  EventLog log;
  SharedRecordingState shared;
  RecordingClock clock;
  std::atomic<uint32_t> level{0};
  int servings = 0;
  std::vector<std::string> notices;
  std::unique_ptr<WindowWeb> web;
};

}  // namespace

void WindowWebTest::servesOnlyWhatTheSettingAndTheRecordingAllow() {
  const std::string missingToken = "/nonexistent/web-token";
  struct Case {
    WebServerSettings settings;
    bool recording;
    bool served;
    std::string notice;  // a part of the one notice expected; empty: none
  } cases[] = {
      {{true, "127.0.0.1:0", ""}, true, true, ""},
      {{true, "0", ""}, true, true, ""},
      {{false, "127.0.0.1:0", ""}, true, false, ""},
      {{true, "127.0.0.1:0", ""}, false, false, ""},
      {{true, "0.0.0.0:0", ""}, true, false, "0.0.0.0 may be reached from other machines"},
      {{true, "127.0.0.2:0", ""}, true, false, "needs TokenFile in [Web_Server]"},
      {{true, "station", ""}, true, false, "Address=station in [Web_Server]"},
      {{true, "127.0.0.1:70000", ""}, true, false, "Address=127.0.0.1:70000"},
      {{true, "0.0.0.0:0", missingToken}, true, false, missingToken},
  };
  for (const Case& c : cases) {
    Station s;
    const QByteArray label =
        QByteArray::fromStdString(c.settings.address + " " + c.settings.tokenFile);
    s.web->SetSettings(c.settings);
    if (c.recording) s.web->RecordingStarted();
    QVERIFY2(s.web->Port().has_value() == c.served, label);
    if (c.served) QVERIFY2(s.Status().status == 200, label);
    if (c.notice.empty()) {
      QVERIFY2(s.notices.empty(), label);
    } else {
      QVERIFY2(s.notices.size() == 1, label);
      QVERIFY2(s.notices[0].find(c.notice) != std::string::npos, s.notices[0].c_str());
      QVERIFY2(s.notices[0].starts_with("the station's web page is not served: "),
               s.notices[0].c_str());
    }
  }
}

void WindowWebTest::showsTheWindowsLiveValues() {
  Station s;
  s.web->SetSettings({true, "127.0.0.1:0", ""});
  s.web->RecordingStarted();
  s.level.store(77);
  s.shared.triggerLevel.store(33);
  s.shared.recorderMode.store(RecorderMode::kRecording);
  // The recording's clock names the events, not the wall clock.
  const HttpAnswer answer = s.Status();
  QCOMPARE(answer.status, 200);
  for (const char* part : {"\"level\":77", "\"trigger_level\":33", "\"mode\":\"recording\"",
                           "\"audio_lost_seconds\":2.5", "\"now\":\"2026-12-25T10:00:0"}) {
    QVERIFY2(answer.body.find(part) != std::string::npos, (part + (" in " + answer.body)).c_str());
  }
}

void WindowWebTest::stopsWhileTheRecordingsCallsAreServed() {
  Station s;
  s.web->SetSettings({true, "127.0.0.1:0", ""});
  s.web->RecordingStarted();
  const int port = s.web->Port().value_or(0);
  QVERIFY(port > 0);
  QCOMPARE(Get("127.0.0.1", port, "/api/status").status, 200);
  // Switched off while recording: the server goes, and the main thread served the recording's
  // calls while it waited.
  s.web->SetEnabled(false);
  QVERIFY(!s.web->Port());
  QCOMPARE(s.servings, 1);
  QCOMPARE(Get("127.0.0.1", port, "/api/status").status, 0);
  // On again, then the recording stops: the same.
  s.web->SetEnabled(true);
  QVERIFY(s.web->Port());
  s.web->RecordingStopped();
  QVERIFY(!s.web->Port());
  QCOMPARE(s.servings, 2);
  QVERIFY(s.notices.empty());
}

}  // namespace sky::test

QTEST_GUILESS_MAIN(sky::test::WindowWebTest)
#include "window_web_test.moc"
