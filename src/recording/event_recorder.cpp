/*
 * Splits a stream of one-second sample buffers into sound events. A buffer is optionally filtered
 * in place, turned into magnitudes and searched for a burst; open_ and the stopAfter_ countdown
 * then decide whether an event opens, grows or closes. An opening event reads its options before
 * starting its image, because the save option controls the image. Closing fills the closed fields
 * for the host. Ordinals, sensitivity and filter history live in run_ and outlast the recorder.
 */
#include "recording/event_recorder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sky {
namespace {

// Must stay at least 1: stopAfter_ is an unsigned byte decremented right after each read, and 0
// would wrap to 255.
constexpr int kMinStopAfter = 1;
constexpr int kMaxStopAfter = 4;
constexpr int kMinLongLimit = 3;
constexpr int kMaxLongLimit = 600;
constexpr uint8_t kSilence = 128;

// Runs in the first member initializer, so a bad rate throws before the buffers are sized.
int32_t CheckedRate(int32_t sampleRate) {
  if (sampleRate < 1 || sampleRate > 65535) {
    throw std::invalid_argument("sample rate " + std::to_string(sampleRate) +
                                " is outside 1..65535 samples per second");
  }
  return sampleRate;
}

}  // namespace

EventRecorder::EventRecorder(const RecorderConfig& config, RecorderRunState& run,
                             RecorderServices services)
    : sampleRate_(CheckedRate(config.sampleRate)),
      lastIndex_(static_cast<uint16_t>(config.sampleRate - 1)),
      run_(run),
      services_(services),
      header_(MakeWavHeaderTemplate(config.sampleRate)),
      magnitudes_(static_cast<size_t>(config.sampleRate)),
      previousBuffer_(static_cast<size_t>(config.sampleRate), kSilence),
      image_(services.files, config.spillThreshold, config.maxFileLength) {
  services_.shared.recorderMode.store(RecorderMode::kWaiting, std::memory_order_relaxed);
}

EventRecorder::~EventRecorder() { DropOpenEvent(); }

bool EventRecorder::ProcessBuffer(uint8_t* buffer) {
  const std::optional<FilterChoice> filter = services_.options.ReadFilterChoice();
  // An empty optional also differs from kNone, so with nothing checked the filter runs with the
  // kind remembered in run_.
  if (filter != FilterChoice::kNone) {
    if (filter == FilterChoice::kReject50Hz) run_.filterKind = FilterKind::kReject50Hz;
    if (filter == FilterChoice::kBandPass) run_.filterKind = FilterKind::kBandPass;
    FilterBuffer(buffer, static_cast<size_t>(sampleRate_), run_.filterKind, sampleRate_,
                 run_.filterHistory);
  }

  const uint16_t count = static_cast<uint16_t>(sampleRate_);
  ToMagnitudes(buffer, magnitudes_.data(), count);

  const PulseControls pulse = services_.options.ReadPulseOptions();
  pulseFilter_ = pulse.pulseFilterChecked;
  if (pulse.softChecked) run_.sensitivity = 5;
  if (pulse.mediumChecked) run_.sensitivity = 4;
  if (pulse.hardChecked) run_.sensitivity = 3;

  const uint8_t level = services_.shared.triggerLevel.load(std::memory_order_relaxed);
  const PulseFilterParams params{sampleRate_ / 10, run_.sensitivity};
  const bool found = FindBurst(magnitudes_.data(), 0, lastIndex_, level, pulseFilter_, params,
                               burstStart_, burstEnd_, burstSpan_);

  bool counted = false;
  if (found && !open_) {
    // The countdown includes this buffer: with a stop-after of 2, one quiet buffer is still
    // appended and the second closes the event; with 1, the first quiet buffer closes it.
    ReadStopAfter();
    ReadEventOptions();
    --stopAfter_;
    open_ = true;
    services_.shared.recorderMode.store(RecorderMode::kRecording, std::memory_order_relaxed);
    NameEvent();
    StartImage(true, buffer);
    eventDuration_ = burstSpan_;
    eventElapsed_ = sampleRate_ - burstStart_ + 1;
  } else if (found) {
    // While the countdown is above 0, a burst extends the event. At 0, which a stop-after of 1
    // leaves after each burst buffer, the burst bounds decide.
    if (stopAfter_ > 0 || burstStart_ < burstEnd_) {
      ReadStopAfter();
      --stopAfter_;
      AppendToImage(buffer, static_cast<size_t>(sampleRate_));
      // The duration runs to the end of the latest burst; quiet buffers raise only eventElapsed_,
      // so trailing silence is not counted.
      eventDuration_ = eventElapsed_ + burstEnd_ + 1;
      eventElapsed_ += sampleRate_;
    } else {
      // The burst of this buffer starts a new event; the long-signal and save options of the
      // closed event carry over to it.
      counted = CloseEvent(buffer);
      ReadStopAfter();
      --stopAfter_;
      NameEvent();
      // No pre-roll: previousBuffer_ is not refreshed while an event is open, so it predates the
      // closed one.
      StartImage(false, buffer);
      open_ = true;
      services_.shared.recorderMode.store(RecorderMode::kRecording, std::memory_order_relaxed);
      eventDuration_ = burstSpan_;
      eventElapsed_ = sampleRate_ - burstStart_ + 1;
    }
  } else if (!open_) {
    std::memcpy(previousBuffer_.data(), buffer, previousBuffer_.size());
  } else if (stopAfter_ > 0) {
    AppendToImage(buffer, static_cast<size_t>(sampleRate_));
    --stopAfter_;
    eventElapsed_ += sampleRate_;
  } else {
    counted = CloseEvent(buffer);
    // The closing buffer is the second before whatever comes next, so it is the next pre-roll.
    std::memcpy(previousBuffer_.data(), buffer, previousBuffer_.size());
  }
  return counted;
}

void EventRecorder::DropOpenEvent() {
  if (!open_) return;
  image_.Discard();
  open_ = false;
  services_.shared.recorderMode.store(RecorderMode::kWaiting, std::memory_order_relaxed);
}

void EventRecorder::ReadEventOptions() {
  const LongSignalControls longSignal = services_.options.ReadLongSignal();
  ignoreLong_ = longSignal.ignoreLongChecked;
  longLimit_ =
      static_cast<uint32_t>(std::clamp(longSignal.limitSeconds, kMinLongLimit, kMaxLongLimit));
  // The option is inverted: true from the source turns saving off.
  saveFiles_ = !services_.options.ReadSaveOption();
}

void EventRecorder::ReadStopAfter() {
  stopAfter_ = static_cast<uint8_t>(
      std::clamp(services_.options.ReadStopAfter(), kMinStopAfter, kMaxStopAfter));
}

// The first event of a minute gets ordinal 0 and the next 1, even in a later recording, because
// run_ keeps the last minute and ordinal.
void EventRecorder::NameEvent() {
  const StartMinute now = StartMinuteOf(services_.clock.NowUtc());
  const bool sameMinute = now == run_.lastStartTime;
  run_.minuteOrdinal =
      sameMinute && run_.minuteOrdinal < kMaxEventOrdinal && run_.minuteOrdinal >= 0
          ? run_.minuteOrdinal + 1
          : 0;
  run_.lastStartTime = now;
  eventBaseLength_ = FormatEventBaseName(now, eventName_);
}

void EventRecorder::StartImage(bool withPreRoll, const uint8_t* buffer) {
  if (!saveFiles_) return;
  image_.Start(header_, services_.folders);
  if (withPreRoll) AppendToImage(previousBuffer_.data(), previousBuffer_.size());
  AppendToImage(buffer, static_cast<size_t>(sampleRate_));
}

void EventRecorder::AppendToImage(const uint8_t* data, size_t size) {
  if (saveFiles_) image_.Append(data, size, services_.folders);
}

// At 44100 samples per second, 2205 samples are refused and 2206 pass; with ignoreLong_ and a
// 3-second limit, 132299 pass and 132300 are refused.
bool EventRecorder::PassesLengthRules() const {
  if (eventDuration_ <= sampleRate_ / 20) return false;
  return !ignoreLong_ ||
         eventDuration_ < static_cast<int64_t>(longLimit_) * static_cast<int64_t>(sampleRate_);
}

// The result follows the length rules alone: an event whose file could not be saved still counts.
bool EventRecorder::CloseEvent(const uint8_t* buffer) {
  size_t nameLength = AppendOrdinal(eventName_, eventBaseLength_, run_.minuteOrdinal);
  const bool passes = PassesLengthRules();
  if (saveFiles_) {
    AppendToImage(buffer, static_cast<size_t>(std::max(burstEnd_, 0)));
    if (passes) {
      const auto used = image_.Save(eventName_, eventBaseLength_, run_.minuteOrdinal,
                                    eventDuration_, services_.folders);
      fileSaved_ = used.has_value();
      if (used) {
        // A name taken by an earlier file moved this event on; later events of the minute
        // continue from the ordinal it actually got.
        run_.minuteOrdinal = *used;
        // Writing from the base length again replaces the earlier suffix instead of adding
        // another.
        nameLength = AppendOrdinal(eventName_, eventBaseLength_, *used);
      }
    } else {
      image_.Discard();
    }
  }
  open_ = false;
  services_.shared.recorderMode.store(RecorderMode::kWaiting, std::memory_order_relaxed);
  // ProcessBuffer may name the next event before it returns, overwriting eventName_, so the host
  // needs copies.
  closedName_ = eventName_;
  closedNameLength_ = nameLength;
  closedDuration_ = eventDuration_;
  closedSaveFiles_ = saveFiles_;
  return passes;
}

}  // namespace sky
