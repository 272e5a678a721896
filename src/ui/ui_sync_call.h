// The workers' synchronised calls in the window: a worker posts its call to the main thread's
// event loop and waits; the loop runs it. A wait of the main thread for a worker serves the calls
// itself (the core's stop does), so it never waits on a worker that waits on it.
#pragma once

#include <QObject>
#include <memory>

#include "recording/sync_call.h"

namespace sky {

class UiSyncCall final : public QObject {
 public:
  // Main thread.
  explicit UiSyncCall(QObject* parent = nullptr);
  SyncCall& Calls() { return *calls_; }

 private:
  std::unique_ptr<QueuedSyncCall> calls_;
};

}  // namespace sky
