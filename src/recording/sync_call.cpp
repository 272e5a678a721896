/*
 * Runs a worker's task at once under a mutex, or queues it first in, first out, and blocks the
 * worker until ServePending has run it.
 */
#include "recording/sync_call.h"

namespace sky {

void LockedSyncCall::Run(SyncTask task) {
  std::lock_guard lock(mutex_);
  task();
}

// Each waiting worker keeps its own entry on its stack, so posting allocates nothing.
struct QueuedSyncCall::Pending {
  SyncTask task;
  Pending* next = nullptr;
  bool done = false;
};

QueuedSyncCall::QueuedSyncCall(std::function<void()> notifyHost)
    : notifyHost_(std::move(notifyHost)) {}

void QueuedSyncCall::Run(SyncTask task) {
  Pending entry{task};
  {
    std::lock_guard lock(mutex_);
    if (last_) {
      last_->next = &entry;
    } else {
      first_ = &entry;
    }
    last_ = &entry;
  }
  if (notifyHost_) notifyHost_();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return entry.done; });
}

void QueuedSyncCall::ServePending() {
  std::unique_lock lock(mutex_);
  while (first_) {
    Pending* entry = first_;
    first_ = entry->next;
    if (!first_) last_ = nullptr;
    // Unlocked during the task, so other workers can post meanwhile; this loop serves those too.
    lock.unlock();
    entry->task();
    lock.lock();
    // Last touch of entry: once the lock is released, Run may return and end its life.
    entry->done = true;
    changed_.notify_all();
  }
}

}  // namespace sky
