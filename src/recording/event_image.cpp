/*
 * Builds an event's WAV file piece by piece and gives it a numbered name at the end. Start writes
 * the header, Append adds bytes in memory until they would pass the threshold and from then on in
 * a temporary file, and Save fills in the lengths, closes the file and publishes it. A failed
 * write or an oversized image sets a lost state in which bytes are counted but not kept, until
 * Discard clears it.
 */
#include "recording/event_image.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "common/leftover_files.h"

namespace sky {
namespace {

constexpr int kTemporaryNameAttempts = 64;

}  // namespace

EventImage::EventImage(EventFileSystem& files, size_t spillThreshold, uint64_t maxFileLength)
    : files_(files),
      spillThreshold_(spillThreshold),
      maxFileLength_(maxFileLength),
      memory_(std::make_unique_for_overwrite<uint8_t[]>(spillThreshold)),
      // Differs between runs so that two programs sharing a folder rarely try the same name;
      // the exclusive creation settles it when they do.
      temporaryCounter_(
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

EventImage::~EventImage() { Discard(); }

void EventImage::Discard() {
  if (spill_) {
    spill_->Close();
    spill_.reset();
    files_.Remove(spillPath_);
  }
  memoryUsed_ = 0;
  length_ = 0;
  lost_ = false;
}

void EventImage::Start(const WavHeaderBytes& header, AudioFolderSource& folders) {
  Discard();
  Append(header.data(), header.size(), folders);
}

// Frees the memory share and the temporary file but leaves length_ alone, so Length still tells
// how long the event grew.
void EventImage::MarkLost() {
  lost_ = true;
  memoryUsed_ = 0;
  if (spill_) {
    spill_->Close();
    spill_.reset();
    files_.Remove(spillPath_);
  }
}

std::unique_ptr<EventFile> EventImage::CreateTemporary(const std::filesystem::path& folder,
                                                       std::filesystem::path& path) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    path = folder / EventPartName(temporaryCounter_++);
    if (auto file = files_.CreateNew(path)) return file;
    std::error_code error;
    // Only a name that is taken is worth another try; a folder that refuses files is final.
    if (!std::filesystem::exists(path, error)) return nullptr;
  }
  return nullptr;
}

bool EventImage::MoveToDisk(AudioFolderSource& folders) {
  spill_ = CreateTemporary(folders.AudioFolder(), spillPath_);
  if (!spill_) return false;
  // On failure spill_ stays set; the caller's MarkLost then closes and removes the file.
  if (!spill_->Append(memory_.get(), memoryUsed_)) return false;
  memoryUsed_ = 0;
  return true;
}

void EventImage::Append(const uint8_t* data, size_t size, AudioFolderSource& folders) {
  length_ += size;
  if (lost_) return;
  if (length_ > maxFileLength_) {
    MarkLost();
    return;
  }
  // An exact fit stays in memory: with a threshold of 100 and 60 bytes held, 40 more are copied,
  // while 41 first send the 60 to disk and then follow them there.
  if (!spill_ && memoryUsed_ + size <= spillThreshold_) {
    std::memcpy(memory_.get() + memoryUsed_, data, size);
    memoryUsed_ += size;
    return;
  }
  if (!spill_ && !MoveToDisk(folders)) {
    MarkLost();
    return;
  }
  if (!spill_->Append(data, size)) MarkLost();
}

std::optional<int64_t> EventImage::PublishNumbered(const std::filesystem::path& temporary,
                                                   const std::filesystem::path& folder,
                                                   EventNameBuffer& name, size_t baseLength,
                                                   int64_t firstOrdinal) {
  // Every ordinal a name can hold is tried once, from firstOrdinal on and round from 0; only
  // names already taken (files that exist) are passed over.
  const int64_t first = std::clamp<int64_t>(firstOrdinal, 0, kMaxEventOrdinal);
  // Starting at the highest ordinal, the next try is 0. A taken name continues the loop; a failure
  // leaves the switch and then the loop, since another number would not help.
  for (int64_t tried = 0, ordinal = first; tried <= kMaxEventOrdinal;
       ++tried, ordinal = ordinal == kMaxEventOrdinal ? 0 : ordinal + 1) {
    const size_t length = AppendOrdinal(name, baseLength, ordinal);
    const auto target = folder / (std::string(name.data(), length) + ".wav");
    switch (files_.Publish(temporary, target)) {
      case PublishResult::kDone:
        return ordinal;
      case PublishResult::kNameTaken:
        continue;
      case PublishResult::kFailed:
        break;
    }
    break;
  }
  files_.Remove(temporary);
  // The tries overwrote the ordinal in name, so the first one is put back for the caller.
  AppendOrdinal(name, baseLength, firstOrdinal);
  return std::nullopt;
}

std::optional<int64_t> EventImage::Save(EventNameBuffer& name, size_t baseLength,
                                        int64_t firstOrdinal, int64_t durationSamples,
                                        AudioFolderSource& folders) {
  // Done before any early return, so name is complete even when no file results.
  AppendOrdinal(name, baseLength, firstOrdinal);
  if (lost_ || length_ < kWavHeaderSize) {
    Discard();
    return std::nullopt;
  }
  const WavLengthField riffLength = RiffLengthField(length_);
  const WavLengthField dataLength = DataLengthField(length_);
  const auto folder = folders.AudioFolder();

  std::filesystem::path temporary;
  std::unique_ptr<EventFile> file;
  bool written = false;
  if (spill_) {
    temporary = spillPath_;
    file = std::move(spill_);
    // The lengths are known only now, so they are written over the header bytes already on disk.
    written = file->WriteAt(kRiffLengthOffset, riffLength.data(), riffLength.size()) &&
              file->WriteAt(kDataLengthOffset, dataLength.data(), dataLength.size());
  } else {
    std::memcpy(memory_.get() + kRiffLengthOffset, riffLength.data(), riffLength.size());
    std::memcpy(memory_.get() + kDataLengthOffset, dataLength.data(), dataLength.size());
    file = CreateTemporary(folder, temporary);
    if (!file) {
      memoryUsed_ = 0;
      length_ = 0;
      return std::nullopt;
    }
    written = file->Append(memory_.get(), memoryUsed_);
  }
  written = written && file->Sync();
  // Close stands first so that it runs even after a failed write; the file must be closed before
  // it is removed or published.
  written = file->Close() && written;
  file.reset();
  memoryUsed_ = 0;
  length_ = 0;
  if (!written) {
    files_.Remove(temporary);
    return std::nullopt;
  }
  // Told while the file still has its temporary name; the ordinal finally used can differ from
  // firstOrdinal when names are taken.
  folders.BeforeNaming(temporary, std::string_view(name.data(), baseLength), firstOrdinal,
                       durationSamples);
  return PublishNumbered(temporary, folder, name, baseLength, firstOrdinal);
}

}  // namespace sky
