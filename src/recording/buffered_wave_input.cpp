/*
 * Keeps a ring of caller-owned buffers and fills them in order with the samples a source delivers.
 * The usual path is Open, Prepare, Queue and Start; Deliver then fills the head buffer, marks it
 * done and signals the caller, who queues it again. Reset stops the source and hands back what is
 * still queued, after which Unprepare and Close can succeed. mutex_ guards the ring between the
 * caller and the source's thread, and is released around the calls that open, start, stop or close
 * the source.
 */
#include "recording/buffered_wave_input.h"

#include <algorithm>
#include <cstring>

#include "common/sample_rate.h"

namespace sky {

WaveResult BufferedWaveInput::Open(const WaveFormat& format, WaveInputEvent* notification) {
  if (!IsSampleRate(format.sampleRate)) {
    return WaveResult::kBadFormat;
  }
  {
    std::lock_guard lock(mutex_);
    if (open_) return WaveResult::kFailed;
  }
  const WaveResult result = OpenSource(format);
  if (result != WaveResult::kOk) return result;
  {
    std::lock_guard lock(mutex_);
    format_ = format;
    notification_ = notification;
    open_ = true;
    started_ = false;
    stopping_.store(false);
    queueHead_ = queueSize_ = completedNotTaken_ = 0;
    fill_ = 0;
    lostPending_ = 0;
    position_.store(0);
  }
  notification_->Signal();
  return WaveResult::kOk;
}

WaveResult BufferedWaveInput::Prepare(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (!open_) return WaveResult::kNotOpen;
  if (!header->data || header->length == 0) return WaveResult::kFailed;
  header->flags.fetch_or(kWaveHeaderPrepared);
  return WaveResult::kOk;
}

WaveResult BufferedWaveInput::Unprepare(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (!open_) return WaveResult::kNotOpen;
  if (header->flags.load() & kWaveHeaderQueued) return WaveResult::kStillQueued;
  header->flags.fetch_and(~static_cast<uint32_t>(kWaveHeaderPrepared));
  return WaveResult::kOk;
}

WaveResult BufferedWaveInput::Queue(WaveHeader* header) {
  std::lock_guard lock(mutex_);
  if (!open_) return WaveResult::kNotOpen;
  const uint32_t flags = header->flags.load();
  if (!(flags & kWaveHeaderPrepared) || (flags & kWaveHeaderQueued)) {
    return WaveResult::kNotPrepared;
  }
  if (queueSize_ == kMaxQueued) return WaveResult::kFailed;
  // Queueing a buffer that still carries the done flag tells that the caller has taken it. Buffers
  // handed back by ReturnQueued carry the flag without having been counted, hence the check
  // against zero.
  if ((flags & kWaveHeaderDone) && completedNotTaken_ > 0) --completedNotTaken_;
  header->bytesRecorded = 0;
  header->lostBytesBefore = 0;
  // This also clears the done flag. The release order makes the two resets above visible to a
  // thread that reads the flags with acquire.
  header->flags.store(kWaveHeaderPrepared | kWaveHeaderQueued, std::memory_order_release);
  queue_[(queueHead_ + queueSize_) % kMaxQueued] = header;
  ++queueSize_;
  changed_.notify_all();
  return WaveResult::kOk;
}

WaveResult BufferedWaveInput::Start() {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return WaveResult::kNotOpen;
    if (started_) return WaveResult::kOk;
    // Set before the source starts, because Deliver drops whatever arrives while started_ is false
    // and the first block may come before StartSource returns.
    started_ = true;
    stopping_.store(false);
  }
  const WaveResult result = StartSource();
  if (result != WaveResult::kOk) {
    std::lock_guard lock(mutex_);
    // Lets a later Start try again instead of reporting success at once.
    started_ = false;
  }
  return result;
}

WaveResult BufferedWaveInput::Position(uint64_t* bytes) {
  if (!open_) return WaveResult::kNotOpen;
  *bytes = position_.load(std::memory_order_acquire);
  return WaveResult::kOk;
}

void BufferedWaveInput::Deliver(const uint8_t* data, size_t count) {
  std::lock_guard lock(mutex_);
  if (!started_ || stopping_.load()) return;
  while (count > 0) {
    // With no buffer queued the rest is dropped but counted: after 500 such bytes, the next buffer
    // to be begun gets lostBytesBefore = 500.
    if (queueSize_ == 0) {
      lostPending_ += count;
      return;
    }
    WaveHeader* header = queue_[queueHead_];
    if (fill_ == 0) {
      header->lostBytesBefore = lostPending_;
      lostPending_ = 0;
    }
    // A block may span buffers: with length 1000, fill_ 900 and count 300, 100 bytes complete this
    // buffer and the loop carries the other 200 on to the next.
    const auto n = static_cast<uint32_t>(std::min<size_t>(count, header->length - fill_));
    // The listener runs with mutex_ held, so a slow one holds up queueing as well. It sees only
    // samples that get a place in a buffer.
    if (arrivals_) arrivals_->SamplesArrived(data, n);
    std::memcpy(header->data + fill_, data, n);
    fill_ += n;
    data += n;
    count -= n;
    // Counts stored bytes only; lost ones do not advance the position.
    position_.fetch_add(n, std::memory_order_release);
    if (fill_ == header->length) {
      header->bytesRecorded = fill_;
      fill_ = 0;
      queueHead_ = (queueHead_ + 1) % kMaxQueued;
      --queueSize_;
      ++completedNotTaken_;
      // Stored after the data and bytesRecorded, so that a reader who sees done with acquire order
      // finds both complete.
      header->flags.store(kWaveHeaderPrepared | kWaveHeaderDone, std::memory_order_release);
      notification_->Signal();
    }
  }
}

// Holds a producer back until each completed buffer has been queued again and there is one to
// fill. False means that the input is stopping and nothing more should be delivered.
bool BufferedWaveInput::WaitUntilTaken() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock,
                [this] { return stopping_.load() || (completedNotTaken_ == 0 && queueSize_ > 0); });
  return !stopping_.load();
}

size_t BufferedWaveInput::BytesToBufferEnd() const {
  std::lock_guard lock(mutex_);
  // Zero means that no buffer is partly filled, not that there is no room.
  if (fill_ == 0) return 0;
  return queueSize_ > 0 ? queue_[queueHead_]->length - fill_ : 0;
}

// Call with mutex_ held. The head buffer keeps its partial content and the others come back empty:
// with fill_ at 300 and three queued, bytesRecorded becomes 300, 0 and 0.
void BufferedWaveInput::ReturnQueued() {
  while (queueSize_ > 0) {
    WaveHeader* header = queue_[queueHead_];
    header->bytesRecorded = fill_;
    fill_ = 0;
    queueHead_ = (queueHead_ + 1) % kMaxQueued;
    --queueSize_;
    header->flags.store(kWaveHeaderPrepared | kWaveHeaderDone, std::memory_order_release);
  }
}

WaveResult BufferedWaveInput::Reset() {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return WaveResult::kNotOpen;
    // Wakes a thread blocked in WaitUntilTaken before the source is stopped, since the stop may
    // have to wait for that thread.
    stopping_.store(true);
    changed_.notify_all();
  }
  // Called without the lock: the source's thread may be inside Deliver waiting for mutex_, and a
  // stop that waits for it would then never finish.
  StopSource();
  {
    std::lock_guard lock(mutex_);
    started_ = false;
    ReturnQueued();
    fill_ = 0;
  }
  notification_->Signal();
  return WaveResult::kOk;
}

void BufferedWaveInput::SetArrivalListener(SampleArrivalListener* listener) {
  std::lock_guard lock(mutex_);
  arrivals_ = listener;
}

WaveResult BufferedWaveInput::Close() {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return WaveResult::kNotOpen;
    // The queue still points at the caller's buffers, so Reset has to hand them back before a
    // close.
    if (queueSize_ > 0) return WaveResult::kStillQueued;
    stopping_.store(true);
    changed_.notify_all();
  }
  StopSource();
  CloseSource();
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    arrivals_ = nullptr;
    started_ = false;
  }
  notification_->Signal();
  return WaveResult::kOk;
}

}  // namespace sky
