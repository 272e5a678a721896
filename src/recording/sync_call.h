// Synchronised calls: a worker has a short step run on the host's side and waits for it. The
// window serves them on its main thread (QueuedSyncCall); the headless front end runs them under
// a mutex on the worker itself (LockedSyncCall). Workers see only SyncCall.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace sky {

// A borrowed callable: no allocation, valid for the duration of one call.
class SyncTask {
 public:
  template <typename F>
  SyncTask(F& f) : object_(&f), invoke_([](void* o) { (*static_cast<F*>(o))(); }) {}
  void operator()() const { invoke_(object_); }

 private:
  void* object_;
  void (*invoke_)(void*);
};

class SyncCall {
 public:
  virtual ~SyncCall() = default;
  // Worker threads: runs task on the host's side and returns after it has run.
  virtual void Run(SyncTask task) = 0;
  // Host thread, while it waits for a worker to end: runs the calls that are waiting now.
  virtual void ServePending() = 0;
};

// Runs every call on the calling worker under one mutex. The host takes the same mutex (Lock)
// whenever it touches what the calls touch.
class LockedSyncCall final : public SyncCall {
 public:
  void Run(SyncTask task) override;
  void ServePending() override {}
  // Host thread.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

 private:
  std::mutex mutex_;
};

// Hands each call to the host thread and waits until the host has run it. notifyHost is called on
// the worker after a call was posted; the window makes it post ServePending to its event loop.
class QueuedSyncCall final : public SyncCall {
 public:
  explicit QueuedSyncCall(std::function<void()> notifyHost = {});
  void Run(SyncTask task) override;
  void ServePending() override;

 private:
  struct Pending;
  std::mutex mutex_;
  std::condition_variable changed_;
  Pending* first_ = nullptr;
  Pending* last_ = nullptr;
  std::function<void()> notifyHost_;
};

}  // namespace sky
