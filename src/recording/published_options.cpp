/*
 * Passes the options between threads as atomic words under a sequence number, even at rest and odd
 * during a publication. Latest keeps a copy only if it saw the same even number before and after.
 */
#include "recording/published_options.h"

#include <cstring>
#include <thread>

namespace sky {

PublishedOptions::PublishedOptions(const RecordingOptions& initial) { Publish(initial); }

void PublishedOptions::Publish(const RecordingOptions& options) {
  std::array<uint64_t, kWords> words{};
  std::memcpy(words.data(), static_cast<const void*>(&options), sizeof options);
  const std::lock_guard lock(publishers_);
  const uint64_t sequence = sequence_.load(std::memory_order_relaxed);
  // Odd while the words change.
  sequence_.store(sequence + 1, std::memory_order_relaxed);
  // Orders the odd number before the new words: a reader that picked up any of them also finds the
  // number changed.
  std::atomic_thread_fence(std::memory_order_release);
  for (size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_relaxed);
  sequence_.store(sequence + 2, std::memory_order_release);
}

RecordingOptions PublishedOptions::Latest() const {
  std::array<uint64_t, kWords> words{};
  for (;;) {
    const uint64_t before = sequence_.load(std::memory_order_acquire);
    if (before % 2 != 0) {
      std::this_thread::yield();
      continue;
    }
    for (size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // A copy begun at 4 is thrown away if the number is now 5 or 6.
    if (sequence_.load(std::memory_order_relaxed) == before) break;
  }
  RecordingOptions options;
  std::memcpy(static_cast<void*>(&options), words.data(), sizeof options);
  return options;
}

}  // namespace sky
