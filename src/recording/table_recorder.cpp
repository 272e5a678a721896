#include "recording/table_recorder.h"

#include <string>
#include <utility>
#include <vector>

#include "eventlog/event_name.h"

namespace sky {

// The capture worker's side: the event recorder on each buffer, the row for each counted event.
class TableRecorder::Consumer final : public CaptureBufferConsumer,
                                      public AudioFolderSource,
                                      public RecorderOptionSource {
 public:
  // stream: a recording of a file or standard input, whose table is written after it, so that
  // its files go to the disk in rounds even where the front end has none.
  Consumer(TableRecorder& owner, TableRecordingInput input, bool stream = false)
      : owner_(owner),
        services_(owner.services_),
        options_(services_.options),
        input_(std::move(input)),
        rounds_(services_.rounds ? services_.rounds
                : stream         ? &ownRounds_
                                 : nullptr),
        files_(rounds_) {}

  void BeginRecording() override {
    RecorderConfig config;
    config.sampleRate = input_.sampleRate;
    const RecorderServices services{*this, *this, services_.clock, services_.shared, files_};
    // The detector is chosen once, for the whole recording.
    if (const std::optional<ToneOptions> tone = options_.ReadToneDetector()) {
      tone_ = std::make_unique<ToneEventRecorder>(config, *tone, owner_.run_, services);
    } else {
      recorder_ = std::make_unique<EventRecorder>(config, owner_.run_, services);
    }
  }

  bool ProcessBuffer(uint8_t* buffer) override {
    const uint64_t index = owner_.buffersHandled_.load();
    if (input_.maxBuffers && index >= *input_.maxBuffers) return false;
    if (input_.streamLength) {
      const auto length = input_.streamLength();
      if (length && (index + 1) * static_cast<uint64_t>(input_.sampleRate) > *length) {
        return false;
      }
    }
    services_.clock.SetBufferIndex(index);
    const bool counted = tone_ ? tone_->ProcessBuffer(buffer) || tone_->RejectedCount() > 0
                               : recorder_->ProcessBuffer(buffer);
    owner_.buffersHandled_.store(index + 1);
    if (input_.maxBuffers && index + 1 == *input_.maxBuffers && input_.onLimitReached) {
      input_.onLimitReached();
    }
    // A buffer a second of audio: in real time, what waits is synced within about two seconds.
    if (rounds_) rounds_->RoundIfDue();
    return counted;
  }

  void AppendEventRow() override {
    if (tone_) {
      AppendToneRows();
      return;
    }
    if (services_.chooser) {
      // The row goes with the closed event's own start; the run state may already hold the
      // start of an event that opened in the same buffer.
      if (const auto fields = ParseEventName(recorder_->ClosedName())) Choose(fields->Start());
    }
    EventTable& table = services_.log.Table();
    const auto mark = recorder_->ClosedMark();
    table.AppendEventRow(std::string(recorder_->ClosedName()), recorder_->ClosedDurationText(),
                         mark ? std::optional<std::string>(std::string(*mark)) : std::nullopt);
    if (recorder_->SaveFiles() && !recorder_->FileSaved()) owner_.filesLost_.fetch_add(1);
    if (!recorder_->SaveFiles() && heldBack_) owner_.filesHeldBack_.fetch_add(1);
    if (services_.naming) services_.naming->Settle();
  }

  void DropOpenEvent() override {
    if (recorder_) recorder_->DropOpenEvent();
    recorder_.reset();
    if (tone_) tone_->DropOpenEvent();
    tone_.reset();
  }

  // Host's side: a row for each echo counted in the buffer, and every measurement in the order
  // of the echoes' starts.
  void AppendToneRows() {
    const auto& report = input_.onToneMeasurement;
    size_t rejected = 0;
    auto rejectUpTo = [&](uint64_t sample) {
      for (; rejected < tone_->RejectedCount(); ++rejected) {
        const ToneMeasurement& m = tone_->RejectedAt(rejected);
        if (m.finding.startSample > sample) break;
        if (report) report(m, {});
      }
    };
    for (size_t i = 0; i < tone_->ClosedCount(); ++i) {
      const ToneEventRecorder::Closed& c = tone_->ClosedAt(i);
      rejectUpTo(c.measurement.finding.startSample);
      if (services_.chooser) {
        if (const auto fields = ParseEventName(c.Name())) Choose(fields->Start());
      }
      // The measurement goes first, so that whoever follows the table has it with the row.
      if (report) report(c.measurement, c.Name());
      EventTable& table = services_.log.Table();
      const auto mark = EventMark(c.saveFiles, c.fileSaved);
      table.AppendEventRow(std::string(c.Name()), DurationCellText(c.duration, input_.sampleRate),
                           mark ? std::optional<std::string>(std::string(*mark)) : std::nullopt);
      if (c.saveFiles && !c.fileSaved) owner_.filesLost_.fetch_add(1);
      if (!c.saveFiles && heldBack_) owner_.filesHeldBack_.fetch_add(1);
    }
    rejectUpTo(UINT64_MAX);
    if (services_.naming) services_.naming->Settle();
  }

  // After the last buffer: what waits for a round goes to the disk.
  void FinishFiles() {
    if (rounds_) rounds_->RoundNow();
  }

  // Host's side. A table that may be written now names only files already on the disk: what
  // waits for a round is synced before the chooser may write the old month's table.
  void Choose(const StartMinute& start) {
    if (start.year != chosenYear_ || start.month != chosenMonth_) {
      FinishFiles();
      chosenYear_ = start.year;
      chosenMonth_ = start.month;
    }
    services_.chooser->ChooseTableFor(start);
  }

  // Capture worker. The table (and with it the folder) may change on the host's side while
  // recording, so the folder is read there.
  // A station may move to the table of the event being saved first.
  std::filesystem::path AudioFolder() override {
    std::filesystem::path folder;
    auto read = [&] {
      if (services_.chooser) Choose(owner_.run_.lastStartTime);
      folder = services_.log.Identity().AudioFolder;
      if (services_.naming) tablePath_ = services_.log.Identity().TablePath();
    };
    services_.sync.Run(read);
    return folder;
  }

  // Capture worker: the table is the one whose folder AudioFolder gave last.
  void BeforeNaming(const std::filesystem::path& temporary, std::string_view baseName,
                    int64_t firstOrdinal, int64_t durationSamples) override {
    if (!services_.naming) return;
    services_.naming->Announce(tablePath_, temporary, baseName, firstOrdinal,
                               DurationCellText(durationSamples, input_.sampleRate));
  }

  // The options pass through, except that the disk guard can turn saving off for an event.
  std::optional<FilterChoice> ReadFilterChoice() override { return options_.ReadFilterChoice(); }
  PulseControls ReadPulseOptions() override { return options_.ReadPulseOptions(); }
  int ReadStopAfter() override { return options_.ReadStopAfter(); }
  LongSignalControls ReadLongSignal() override { return options_.ReadLongSignal(); }
  std::optional<ToneOptions> ReadToneDetector() override { return options_.ReadToneDetector(); }
  bool ReadSaveOption() override {
    heldBack_ = false;
    if (options_.ReadSaveOption()) return true;
    if (!services_.guard) return false;
    auto check = [&] {
      heldBack_ = !services_.guard->AllowsFile(services_.log.Identity().AudioFolder);
    };
    services_.sync.Run(check);
    return heldBack_;
  }

 private:
  TableRecorder& owner_;
  const TableRecorderServices& services_;
  PublishedOptionSource options_;
  const TableRecordingInput input_;
  DurabilityRounds ownRounds_;
  DurabilityRounds* rounds_;  // null: each file synced as it is kept
  StdEventFileSystem files_;
  std::unique_ptr<EventRecorder> recorder_;
  std::unique_ptr<ToneEventRecorder> tone_;
  bool heldBack_ = false;
  std::filesystem::path tablePath_;  // of the folder AudioFolder gave last
  int chosenYear_ = 0;               // the month last handed to the chooser
  int chosenMonth_ = 0;  // the open (or last closed) event's file is held back by the guard
};

TableRecorder::TableRecorder(const TableRecorderServices& services) : services_(services) {}

TableRecorder::~TableRecorder() { Stop(); }

void TableRecorder::ContinueOrdinalsFromTable() {
  const EventTable& table = services_.log.Table();
  if (table.EventCount() < 1) return;
  const auto fields = ParseEventName(table.Cell(table.EventCount(), kNameColumn));
  if (!fields) return;
  run_.lastStartTime = fields->Start();
  run_.minuteOrdinal = fields->ordinal;
}

WaveResult TableRecorder::Start(const TableRecordingInput& input) {
  if (session_.Recording()) return WaveResult::kFailed;
  buffersHandled_.store(0);
  filesLost_.store(0);
  filesHeldBack_.store(0);
  consumer_ = std::make_unique<Consumer>(*this, input);
  return session_.Start({input.sampleRate, input.wave, consumer_.get(), &services_.host,
                         &services_.sync, &services_.shared, &services_.options});
}

void TableRecorder::RecordStream(const ReadSamples& read, const TableRecordingInput& input,
                                 const std::atomic<bool>& stop,
                                 const std::function<void()>& afterSecond) {
  if (session_.Recording()) return;
  buffersHandled_.store(0);
  filesLost_.store(0);
  filesHeldBack_.store(0);
  TableRecordingInput whole = input;
  whole.streamLength = {};  // a part-filled second never reaches the consumer here
  // The table of such a recording is written after it, so its files are synced in rounds rather
  // than one by one.
  consumer_ = std::make_unique<Consumer>(*this, whole, /*stream=*/true);
  const auto rate = static_cast<size_t>(input.sampleRate);
  std::vector<uint8_t> buffer(rate);
  LevelPolls polls(input.sampleRate, services_.options);
  const LevelDisplay display{&polls, &services_.sync, &services_.host, &services_.shared,
                             &shownMode_};
  consumer_->BeginRecording();
  for (uint64_t second = 0; !stop.load(); ++second) {
    if (input.maxBuffers && second >= *input.maxBuffers) break;
    size_t got = 0;
    while (got < rate) {
      const size_t n = read(buffer.data() + got, rate - got);
      if (n == 0) break;
      got += n;
    }
    polls.SamplesArrived(buffer.data(), got);
    if (got < rate) break;
    display.ApplyDueAutoLevel(second);
    if (consumer_->ProcessBuffer(buffer.data())) {
      auto append = [this] { consumer_->AppendEventRow(); };
      services_.sync.Run(append);
    }
    display.Update();
    if (afterSecond) afterSecond();
  }
  consumer_->DropOpenEvent();
  consumer_->FinishFiles();
}

void TableRecorder::Stop() {
  session_.Stop();
  if (consumer_) consumer_->FinishFiles();
}

}  // namespace sky
