// What the event recorder reads from its host: the option controls (as plain states), the audio
// folder of the current table. The window and the headless front end each implement these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "recording/filter_choice.h"
#include "recording/tone_options.h"

namespace sky {

// The impulse-noise check box and its three sensitivity buttons ("мягкий", "средний", "жесткий").
struct PulseControls {
  bool pulseFilterChecked = false;
  bool softChecked = false;
  bool mediumChecked = true;
  bool hardChecked = false;

  bool operator==(const PulseControls&) const = default;
};

// The long-signal check box and its edit (whole seconds, 3..600).
struct LongSignalControls {
  bool ignoreLongChecked = false;
  int limitSeconds = 3;

  bool operator==(const LongSignalControls&) const = default;
};

// The snapshots of window state the recorder takes. The recorder calls them on the capture
// worker; an implementation that reads window state runs the read on the main thread
// (a synchronised call) while the worker waits.
class RecorderOptionSource {
 public:
  virtual ~RecorderOptionSource() = default;
  // First thing for every buffer: the checked item of the filter group, none when no item of
  // the group is checked.
  virtual std::optional<FilterChoice> ReadFilterChoice() = 0;
  // Every buffer, after the magnitudes.
  virtual PulseControls ReadPulseOptions() = 0;
  // The stop-after edit (whole buffers, 1..4): every buffer with a burst while an event opens
  // or goes on.
  virtual int ReadStopAfter() = 0;
  // When an event opens from waiting.
  virtual LongSignalControls ReadLongSignal() = 0;
  // When an event opens from waiting: true when "Не сохранять аудио файлы" is checked.
  virtual bool ReadSaveOption() = 0;
  // When a recording starts: the tone detector's options when it finds the events, none for
  // the amplitude trigger.
  virtual std::optional<ToneOptions> ReadToneDetector() { return std::nullopt; }
};

// The folder the current table's WAV files go to. Called on the capture worker when an event's
// file is about to be written (and when a long event's image moves to disk); the folder may
// differ from one call to the next.
class AudioFolderSource {
 public:
  virtual ~AudioFolderSource() = default;
  virtual std::filesystem::path AudioFolder() = 0;
  // Capture worker, just before the finished file at temporary (in the folder AudioFolder last
  // gave) takes the name <baseName>_<ordinal>.wav, the ordinal from firstOrdinal on: a host that
  // keeps its rows across a kill notes the event here, since its row comes only after the name.
  virtual void BeforeNaming(const std::filesystem::path& /*temporary*/,
                            std::string_view /*baseName*/, int64_t /*firstOrdinal*/,
                            int64_t /*durationSamples*/) {}
};

}  // namespace sky
