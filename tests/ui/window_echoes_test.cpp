// The window writes the tone detector's measurements beside the table whenever it writes the
// table (auto-save, the first save under a name, a save after a deletion), as the headless
// recorder does for the same recording; a table never recorded with the tone detector gets none.
#include <QAction>
#include <QCheckBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cstring>

#include "common/safe_file.h"
#include "eventlog/echo_log.h"
#include "recording/producer_wave_input.h"
#include "support/echo_audio.h"
#include "support/fixed_time.h"
#include "support/process.h"
#include "support/wav_bytes.h"
#include "ui/form.h"
#include "ui/table_controller.h"
#include "window_fixture.h"

namespace sky::test {

namespace fs = std::filesystem;

namespace {

// The recording, then nothing more (as a card whose receiver was switched off).
class RecordingSource final : public SampleSource {
 public:
  explicit RecordingSource(std::vector<uint8_t> samples) : samples_(std::move(samples)) {}
  size_t Read(uint8_t* out, size_t count) override {
    const size_t n = std::min(count, samples_.size() - at_);
    std::memcpy(out, samples_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::vector<uint8_t> samples_;
  size_t at_ = 0;
};

// Noise with three echoes and a lightning train between them; 4 s of noise after the last echo.
std::vector<uint8_t> Recording() {
  EchoAudio audio(14, 3);
  audio.Noise().Echo(3.0, 5, 0.1, 9).Echo(6.2, 4, 0.3, -14).Echo(9.5, 6, 0.08, 4);
  for (double t : {5.0, 5.05, 5.2}) audio.Click(t, 40);
  return audio.Bytes();
}

// The lines of an echoes file without their start times: the window names its events by the
// wall clock (a fixed one here), the headless recorder of a file by the file's own.
QStringList WithoutStarts(const fs::path& file) {
  std::string text;
  if (!ReadWholeFile(file, text)) return {"(no file " + QString::fromStdString(file) + ")"};
  QStringList lines;
  for (const QString& line : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts)) {
    QStringList fields = line.split(',');
    if (fields.size() == 7) fields.removeAt(1);
    lines << fields.join(',');
  }
  return lines;
}

// Up to the last counted event: what comes after it depends on how far the window got before
// its recording was stopped.
QStringList UpToLastEvent(QStringList lines) {
  while (!lines.isEmpty() && !lines.back().endsWith(",1")) lines.removeLast();
  return lines;
}

QStringList Names(const QStringList& lines) {
  QStringList names;
  for (const QString& line : lines.mid(1)) names << line.section(',', 0, 0);
  return names;
}

}  // namespace

class WindowEchoesTest : public QObject {
  Q_OBJECT
 private slots:
  void everyWriteOfAToneTableWritesItsEchoesBesideIt();
};

void WindowEchoesTest::everyWriteOfAToneTableWritesItsEchoesBesideIt() {
  WorkingFolder folder;
  const std::vector<uint8_t> samples = Recording();
  WriteWav8(folder.Path() / "in.wav", kEchoRate, samples);
  // The headless recorder's file of the same recording, at the same minute.
  const ProcessResult cli =
      RunCli(folder.Path(),
             "record --input in.wav --table cli.evt --detector tone "
             "--tone 1000 --start-time 2004-03-05T07:09:00Z --settings none.ini");
  QVERIFY2(cli.status == 0, cli.err.c_str());
  const QStringList expected = WithoutStarts(folder.Path() / "cli.echoes.csv");
  QCOMPARE(Names(expected).filter(QRegularExpression(".+")).size(), 3);
  QVERIFY2(Names(expected).contains(""), "the lightning is not among the lines");

  folder.Write("Skyecholog.ini",
               "[Record_Options]\nFrequency=11025\nAutoLevel=Off\n"
               "[Other_Options]\nAutoSave=On\nAutoSavePeriod=5\n"
               "[Tone_Detector]\nDetector=tone\nTone=1000\n");
  ScriptedDialogs boxes;
  FixedClock clock;
  clock.now = At(2004, 3, 5, 7, 9, 30);
  RecordingSource source(samples);
  FormOptions options;
  options.dialogs = &boxes;
  options.clock = &clock;
  options.pause = [](int) {};
  options.openMixer = [] { return false; };
  options.makeInput = [&source] {
    return std::make_unique<ProducerWaveInput>(source, InputPacing::kAsFastAsTaken);
  };
  TForm1 window(std::move(options));
  window.show();
  QCOMPARE(window.SampleRate(), kEchoRate);
  Control<QToolButton>(window, "recordSpeedButton")->click();
  QCOMPARE(window.CurrentActivity(), Activity::kRecording);
  QTRY_COMPARE_WITH_TIMEOUT(window.Log().Table().EventCount(), 3, 60000);

  // The auto-save, due at 07:14, writes the unnamed table and its echoes.
  clock.now.minute = 14;
  window.Table().TimerTick();
  QVERIFY(fs::exists(folder.Path() / "noname.evt"));
  QCOMPARE(UpToLastEvent(WithoutStarts(folder.Path() / "noname.echoes.csv")),
           UpToLastEvent(expected));
  Control<QToolButton>(window, "stopSpeedButton")->click();
  QCOMPARE(window.CurrentActivity(), Activity::kNone);

  // The first save under a name: the echoes go with the table, the unnamed ones are superseded.
  fs::create_directory(folder.Path() / "obs");
  boxes.fileNames = {QString::fromStdString((folder.Path() / "obs" / "night.evt").string())};
  MenuItem(window, "Сохранить таблицу событий")->trigger();
  QCOMPARE(boxes.Texts(), QStringList());
  const QStringList saved = WithoutStarts(folder.Path() / "obs" / "night.echoes.csv");
  QCOMPARE(UpToLastEvent(saved), UpToLastEvent(expected));
  QCOMPARE(saved, expected.mid(0, saved.size()));
  QVERIFY(!fs::exists(folder.Path() / "noname.evt"));
  QVERIFY(!fs::exists(folder.Path() / "noname.echoes.csv"));

  // A deleted event's line goes with its row at the next save.
  const QString deleted = Names(expected).filter(QRegularExpression(".+"))[1];
  window.Log().Table().SetCurrentRow(2);
  boxes.answers = {Answer::kYes};
  MenuItem(window, "Удалить событие")->trigger();
  QCOMPARE(window.Log().Table().EventCount(), 2);
  MenuItem(window, "Сохранить таблицу событий")->trigger();
  QStringList kept = saved;
  kept.removeIf([&](const QString& line) { return line.startsWith(deleted + ","); });
  QCOMPARE(kept.size(), saved.size() - 1);
  QCOMPARE(WithoutStarts(folder.Path() / "obs" / "night.echoes.csv"), kept);

  // A new table with no tone recording: its save leaves no echoes file.
  boxes.answers = {Answer::kYes};
  MenuItem(window, "Начать новую таблицу")->trigger();
  window.Log().Table().AppendEventRow("5_3_2004_7-40_0", " 1.00", "");
  window.Log().Table().EnableTableCommands();  // as the stop of the recording does
  boxes.fileNames = {QString::fromStdString((folder.Path() / "obs" / "plain.evt").string())};
  MenuItem(window, "Сохранить таблицу событий")->trigger();
  QVERIFY(fs::exists(folder.Path() / "obs" / "plain.evt"));
  QVERIFY(!fs::exists(folder.Path() / "obs" / "plain.echoes.csv"));
}

}  // namespace sky::test

QTEST_MAIN(sky::test::WindowEchoesTest)
#include "window_echoes_test.moc"
