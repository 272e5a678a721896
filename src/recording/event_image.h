// The WAV image of the open event: kept in memory up to a fixed size, then moved to a temporary
// file in the audio folder so that an event that never closes cannot use up memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "common/wav_header.h"
#include "recording/event_file_system.h"
#include "recording/event_text.h"
#include "recording/recorder_options.h"

namespace sky {

class EventImage {
 public:
  // The memory for spillThreshold bytes is taken here, once. maxFileLength caps a file (the
  // 32-bit length fields); an image that grows past it can no longer be saved.
  EventImage(EventFileSystem& files, size_t spillThreshold,
             uint64_t maxFileLength = kMaxWavFileLength);
  ~EventImage();
  EventImage(const EventImage&) = delete;
  EventImage& operator=(const EventImage&) = delete;

  // Empties the image (removing a temporary file) and writes header as its first bytes.
  void Start(const WavHeaderBytes& header, AudioFolderSource& folders);
  // Adds bytes at the end. Past the threshold the image goes to a temporary file in the audio
  // folder; a write that fails there marks the image as lost (its length still grows).
  void Append(const uint8_t* data, size_t size, AudioFolderSource& folders);
  // Sets the two length fields and gives the image the file name <base>_<ordinal>.wav in the
  // current audio folder, the ordinal counting up from firstOrdinal past names already taken.
  // name holds base (baseLength characters) and receives the name used. Returns the ordinal
  // used, or nothing when the file could not be written (no file of it is left behind).
  // The image is empty afterwards either way. durationSamples is the event's own length, told
  // to folders before the name is taken.
  std::optional<int64_t> Save(EventNameBuffer& name, size_t baseLength, int64_t firstOrdinal,
                              int64_t durationSamples, AudioFolderSource& folders);
  // Empties the image; a temporary file is removed.
  void Discard();

  uint64_t Length() const { return length_; }
  bool OnDisk() const { return spill_ != nullptr; }
  bool Lost() const { return lost_; }

 private:
  bool MoveToDisk(AudioFolderSource& folders);
  void MarkLost();
  std::unique_ptr<EventFile> CreateTemporary(const std::filesystem::path& folder,
                                             std::filesystem::path& path);
  std::optional<int64_t> PublishNumbered(const std::filesystem::path& temporary,
                                         const std::filesystem::path& folder, EventNameBuffer& name,
                                         size_t baseLength, int64_t firstOrdinal);

  EventFileSystem& files_;
  const size_t spillThreshold_;
  const uint64_t maxFileLength_;
  // Taken once and never cleared: only the memoryUsed_ bytes written so far are ever read, and
  // filling megabytes that an event may never reach would cost every recording its start.
  std::unique_ptr<uint8_t[]> memory_;
  size_t memoryUsed_ = 0;
  uint64_t length_ = 0;
  bool lost_ = false;
  std::unique_ptr<EventFile> spill_;
  std::filesystem::path spillPath_;
  uint64_t temporaryCounter_;
};

}  // namespace sky
