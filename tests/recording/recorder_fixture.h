// Fakes and generated buffers for driving the event recorder in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/safe_file.h"
#include "recording/event_recorder.h"
#include "support/fixed_time.h"
#include "support/temp_folder.h"

namespace sky::test {

using FakeClock = test::FixedClock;

class FakeOptions final : public RecorderOptionSource {
 public:
  std::optional<FilterChoice> filter = FilterChoice::kNone;
  PulseControls pulse;
  int stopAfter = 1;
  LongSignalControls longSignal;
  bool noSave = false;
  int longSignalReads = 0;

  std::optional<FilterChoice> ReadFilterChoice() override { return filter; }
  PulseControls ReadPulseOptions() override { return pulse; }
  int ReadStopAfter() override { return stopAfter; }
  LongSignalControls ReadLongSignal() override {
    ++longSignalReads;
    return longSignal;
  }
  bool ReadSaveOption() override { return noSave; }
};

class FixedFolder final : public AudioFolderSource {
 public:
  std::filesystem::path folder;
  std::filesystem::path AudioFolder() override { return folder; }
};

using Buffer = std::vector<uint8_t>;

// Silence with a faint pattern below any trigger level, so that buffers can be told apart.
inline Buffer Quiet(int32_t rate, uint8_t tag = 0) {
  Buffer b(static_cast<size_t>(rate));
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(128 + ((i + tag) % 5) - 2);
  return b;
}

// Quiet, with magnitude `magnitude` (alternating sign) over samples first..last.
inline Buffer Burst(int32_t rate, int32_t first, int32_t last, uint8_t magnitude = 60,
                    uint8_t tag = 0) {
  Buffer b = Quiet(rate, tag);
  for (int32_t i = first; i <= last; ++i) {
    b[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 2 ? 128 + magnitude : 128 - magnitude);
  }
  return b;
}

inline std::string Bytes(const Buffer& b, size_t count) {
  return std::string(reinterpret_cast<const char*>(b.data()), count);
}
inline std::string Bytes(const Buffer& b) { return Bytes(b, b.size()); }

inline uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

// Every entry of a folder, hidden files included, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// One recording over the fakes: the run state, the shared state and the fakes outlive it.
struct RecorderHarness {
  FakeClock clock;
  FakeOptions options;
  FixedFolder folder;
  SharedRecordingState shared;
  StdEventFileSystem realFiles;
  EventFileSystem* files = &realFiles;
  RecorderRunState run;
  RecorderConfig config;
  std::unique_ptr<EventRecorder> recorder;

  explicit RecorderHarness(const std::filesystem::path& audioFolder) {
    folder.folder = audioFolder;
  }

  EventRecorder& Start() {
    recorder.reset();
    recorder = std::make_unique<EventRecorder>(
        config, run, RecorderServices{options, folder, clock, shared, *files});
    return *recorder;
  }

  // Feeds a copy of each buffer; returns the indices of the buffers that counted an event.
  std::vector<int> Feed(const std::vector<Buffer>& buffers) {
    std::vector<int> counted;
    for (size_t i = 0; i < buffers.size(); ++i) {
      Buffer copy = buffers[i];
      if (recorder->ProcessBuffer(copy.data())) counted.push_back(static_cast<int>(i));
    }
    return counted;
  }
};

}  // namespace sky::test
