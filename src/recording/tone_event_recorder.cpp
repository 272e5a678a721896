/*
 * Turns one-second buffers of samples into events, one for each echo the detector finds.
 * ProcessBuffer filters a buffer, copies it into a ring and then runs the detector, whose
 * happenings lead to Open, Close or Reject. Open starts an image with the pre-roll, later samples
 * reach it through the ring, and Close saves or discards it. Ring, image and findings share one
 * count of samples since the recording began. The closed and rejected lists hold one buffer's
 * results and are emptied by the next call.
 */
#include "recording/tone_event_recorder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sky {
namespace {

constexpr uint8_t kSilence = 128;
constexpr int kMinLongLimit = 3;
constexpr int kMaxLongLimit = 600;
constexpr double kTailSeconds = 0.2;  // kept after an echo's end, for the listener

int64_t MillisecondsOf(const UtcTime& t) { return UnixSecondsFromUtc(t) * 1000 + t.millisecond; }

// Seconds are rounded down, also before 1970, so the millisecond part stays within 0 to 999: -1 ms
// gives second -1 and 999 ms, -1000 ms gives second -1 and 0 ms.
UtcTime UtcFromMilliseconds(int64_t ms) {
  const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  return UtcFromUnixSeconds(seconds, static_cast<int>(ms - seconds * 1000));
}

}  // namespace

ToneEventRecorder::ToneEventRecorder(const RecorderConfig& config, const ToneOptions& tone,
                                     RecorderRunState& run, RecorderServices services)
    : rate_(config.sampleRate),
      run_(run),
      services_(services),
      header_(MakeWavHeaderTemplate(config.sampleRate)),
      detector_(tone, config.sampleRate),
      image_(services.files, config.spillThreshold, config.maxFileLength) {
  keepBack_ = detector_.LongestCloseDelay();
  // The ring reaches back over an echo's latest start, its second of pre-roll and the samples
  // an open image has not taken yet.
  ring_.assign(static_cast<size_t>(detector_.LongestStartDelay() + keepBack_) +
                   3 * static_cast<size_t>(rate_),
               kSilence);
  services_.shared.recorderMode.store(RecorderMode::kWaiting, std::memory_order_relaxed);
}

ToneEventRecorder::~ToneEventRecorder() { DropOpenEvent(); }

bool ToneEventRecorder::ProcessBuffer(uint8_t* buffer) {
  closedCount_ = 0;
  rejectedCount_ = 0;
  const auto count = static_cast<size_t>(rate_);
  const std::optional<FilterChoice> filter = services_.options.ReadFilterChoice();
  // An empty reading also differs from kNone, so filtering then goes on with the kind last stored
  // in run_.
  if (filter != FilterChoice::kNone) {
    if (filter == FilterChoice::kReject50Hz) run_.filterKind = FilterKind::kReject50Hz;
    if (filter == FilterChoice::kBandPass) run_.filterKind = FilterKind::kBandPass;
    FilterBuffer(buffer, count, run_.filterKind, rate_, run_.filterHistory);
  }
  handled_ = services_.clock.NowUtc();
  // A buffer may run over the ring's end; the part that does not fit goes to the ring's beginning.
  const size_t at = static_cast<size_t>(taken_ % ring_.size());
  const size_t first = std::min(count, ring_.size() - at);
  std::memcpy(ring_.data() + at, buffer, first);
  std::memcpy(ring_.data(), buffer + first, count - first);
  taken_ += count;

  // Open and Close copy from the ring up to taken_, so both must already cover this buffer.
  detector_.Process(buffer, count);
  for (size_t i = 0; i < detector_.HappeningCount(); ++i) {
    const ToneHappening& h = detector_.Happenings()[i];
    switch (h.kind) {
      case ToneHappening::Kind::kEchoOpened:
        Open(h.finding);
        break;
      case ToneHappening::Kind::kEchoClosed:
        Close(h.finding);
        break;
      case ToneHappening::Kind::kRejected:
        Reject(h.finding);
        break;
    }
  }
  // The newest keepBack_ samples stay out of the image for now, because the echo may turn out to
  // have ended before them.
  if (open_ && saveFiles_ && taken_ > keepBack_) AppendRing(committed_, taken_ - keepBack_);
  return closedCount_ > 0;
}

void ToneEventRecorder::DropOpenEvent() {
  if (!open_) return;
  image_.Discard();
  open_ = false;
  services_.shared.recorderMode.store(RecorderMode::kWaiting, std::memory_order_relaxed);
}

// Positions are absolute sample counts, mapped into the ring by the remainder. A range across the
// ring's end goes out in two pieces: in a ring of 100, samples 95 to 104 are 5 bytes from index 95
// and 5 from index 0.
void ToneEventRecorder::AppendRing(uint64_t from, uint64_t to) {
  while (from < to) {
    if (from + ring_.size() < taken_) from = taken_ - ring_.size();  // never in practice
    const size_t at = static_cast<size_t>(from % ring_.size());
    const size_t n = static_cast<size_t>(std::min<uint64_t>(to - from, ring_.size() - at));
    image_.Append(ring_.data() + at, n, services_.folders);
    from += n;
  }
  committed_ = std::max(committed_, to);
}

UtcTime ToneEventRecorder::StartTime(uint64_t sample) const {
  // Buffer b is handled (named) a second after its first sample; the current one now.
  const auto rate = static_cast<uint64_t>(rate_);
  // taken_ is a whole number of buffers here. At a rate of 44100 with ten buffers taken, sample
  // 374850 lies in buffer 8 while 9 is current, so the result is handled_ less 1000, less 1000,
  // plus 500 ms: 1.5 seconds before handled_.
  const int64_t current = static_cast<int64_t>(taken_ / rate) - 1;
  const int64_t buffer = static_cast<int64_t>(sample / rate);
  const int64_t handledMs = MillisecondsOf(handled_) - (current - buffer) * 1000;
  return UtcFromMilliseconds(handledMs - 1000 +
                             static_cast<int64_t>((sample % rate) * 1000 / rate));
}

ToneMeasurement ToneEventRecorder::Measure(const ToneFinding& finding) const {
  ToneMeasurement m;
  m.finding = finding;
  m.start = StartTime(finding.startSample);
  m.seconds = static_cast<double>(finding.endSample - finding.startSample) / rate_;
  return m;
}

void ToneEventRecorder::Open(const ToneFinding& finding) {
  // The settings are read once here and hold until this echo closes, whatever is changed
  // meanwhile.
  const LongSignalControls longSignal = services_.options.ReadLongSignal();
  ignoreLong_ = longSignal.ignoreLongChecked;
  longLimit_ =
      static_cast<uint32_t>(std::clamp(longSignal.limitSeconds, kMinLongLimit, kMaxLongLimit));
  saveFiles_ = !services_.options.ReadSaveOption();
  open_ = true;
  openStart_ = finding.startSample;
  services_.shared.recorderMode.store(RecorderMode::kRecording, std::memory_order_relaxed);

  // Named as the amplitude trigger names an event: after the time its first buffer is handled.
  const auto rate = static_cast<uint64_t>(rate_);
  const int64_t behind =
      static_cast<int64_t>(taken_ / rate) - 1 - static_cast<int64_t>(finding.startSample / rate);
  const StartMinute minute =
      StartMinuteOf(UtcFromMilliseconds(MillisecondsOf(handled_) - behind * 1000));
  const bool sameMinute = minute == run_.lastStartTime;
  // Echoes of the same minute count up from 0. A new minute, or a number already at
  // kMaxEventOrdinal, starts again at 0. An echo rejected later does not give its number back.
  run_.minuteOrdinal =
      sameMinute && run_.minuteOrdinal < kMaxEventOrdinal && run_.minuteOrdinal >= 0
          ? run_.minuteOrdinal + 1
          : 0;
  run_.lastStartTime = minute;
  eventBaseLength_ = FormatEventBaseName(minute, eventName_);

  if (!saveFiles_) return;
  image_.Start(header_, services_.folders);
  const uint64_t preRoll = static_cast<uint64_t>(rate_);
  if (finding.startSample < preRoll) {
    // Before the first sample: silence, as in the amplitude trigger's first pre-roll.
    uint64_t missing = preRoll - finding.startSample;
    uint8_t quiet[512];
    std::memset(quiet, kSilence, sizeof quiet);
    // With a start at sample 11025 and a rate of 44100, 33075 samples are missing: 64 full blocks
    // and one of 307.
    while (missing > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(missing, sizeof quiet));
      image_.Append(quiet, n, services_.folders);
      missing -= n;
    }
    committed_ = 0;
  } else {
    committed_ = finding.startSample - preRoll;
  }
  AppendRing(committed_, std::min(taken_, std::max(committed_, finding.startSample)));
}

void ToneEventRecorder::Close(const ToneFinding& finding) {
  if (!open_) return;
  open_ = false;
  services_.shared.recorderMode.store(RecorderMode::kWaiting, std::memory_order_relaxed);
  // Counted from the start given at opening, on which the name and the pre-roll rest. With a limit
  // of 3 seconds at a rate of 44100, 132299 samples still pass and 132300 are rejected.
  const int64_t duration = static_cast<int64_t>(finding.endSample - openStart_);
  const bool passes = finding.kept && (!ignoreLong_ || duration < static_cast<int64_t>(longLimit_) *
                                                                      static_cast<int64_t>(rate_));
  ToneFinding measured = finding;
  measured.startSample = openStart_;
  if (!passes) {
    if (saveFiles_) image_.Discard();
    Reject(measured);
    return;
  }
  size_t nameLength = AppendOrdinal(eventName_, eventBaseLength_, run_.minuteOrdinal);
  bool fileSaved = false;
  if (saveFiles_) {
    const uint64_t tail = static_cast<uint64_t>(kTailSeconds * rate_);
    AppendRing(committed_, std::min(taken_, finding.endSample + tail));
    // The number in the result may differ from the one asked for; keeping it lets the next echo of
    // this minute count on from there. Without a result the echo is still listed, with fileSaved
    // false.
    const auto used =
        image_.Save(eventName_, eventBaseLength_, run_.minuteOrdinal, duration, services_.folders);
    fileSaved = used.has_value();
    if (used) {
      run_.minuteOrdinal = *used;
      nameLength = AppendOrdinal(eventName_, eventBaseLength_, *used);
    }
  }
  if (closedCount_ == closed_.size()) return;  // more than a buffer can hold: never in practice
  Closed& c = closed_[closedCount_++];
  c.name = eventName_;
  c.nameLength = nameLength;
  c.duration = duration;
  c.saveFiles = saveFiles_;
  c.fileSaved = fileSaved;
  c.measurement = Measure(measured);
}

void ToneEventRecorder::Reject(const ToneFinding& finding) {
  if (rejectedCount_ == rejected_.size()) return;
  rejected_[rejectedCount_++] = Measure(finding);
}

}  // namespace sky
