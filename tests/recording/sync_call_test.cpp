// Synchronised calls and the auto-reset event the workers wait on.
#include "recording/sync_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "recording/wave_input_event.h"

namespace sky {
namespace {

TEST(WaveInputEventTest, SignalsThatNobodyWaitsForCollapseIntoOne) {
  WaveInputEvent event;
  EXPECT_FALSE(event.WaitFor(std::chrono::microseconds(0)));
  event.Signal();
  event.Signal();
  EXPECT_TRUE(event.WaitFor(std::chrono::microseconds(0)));
  EXPECT_FALSE(event.WaitFor(std::chrono::microseconds(0)));  // it reset itself
  // The signal may come before or after Wait begins; the event holds it until a wait takes it, so
  // both orders pass.
  std::thread signaller([&] { event.Signal(); });
  event.Wait();
  signaller.join();
  EXPECT_FALSE(event.WaitFor(std::chrono::microseconds(0)));
}

TEST(QueuedSyncCallTest, CallsRunOnTheServingThreadAndWorkersWaitForThem) {
  std::atomic<int> posted{0};
  QueuedSyncCall sync([&] { posted.fetch_add(1); });
  const std::thread::id host = std::this_thread::get_id();
  constexpr int kWorkers = 3, kCalls = 50;
  // Plain vectors suffice: the tasks append on the host thread alone, and the checks read them
  // there after the loop.
  std::vector<int> order[kWorkers];
  std::atomic<int> wrongThread{0}, notRunOnReturn{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kCalls; ++i) {
        bool ran = false;
        auto task = [&] {
          if (std::this_thread::get_id() != host) wrongThread.fetch_add(1);
          order[w].push_back(i);
          // A plain bool on the worker's stack, written by the host: Run must not return before
          // the task has finished, or the task would write to a dead local.
          ran = true;
        };
        sync.Run(task);
        if (!ran) notRunOnReturn.fetch_add(1);
      }
    });
  }
  std::atomic<bool> allDone{false};
  // The host cannot join the workers itself: they block in Run until it serves them, so both sides
  // would wait forever.
  std::thread joiner([&] {
    for (auto& t : workers) t.join();
    allDone.store(true);
  });
  while (!allDone.load()) sync.ServePending();
  joiner.join();
  // One post for each call, 3 * 50 = 150, even when several workers wait at once.
  EXPECT_EQ(posted.load(), kWorkers * kCalls);
  EXPECT_EQ(wrongThread.load(), 0);
  EXPECT_EQ(notRunOnReturn.load(), 0);
  for (const auto& o : order) {
    ASSERT_EQ(o.size(), static_cast<size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(o[i], i);
  }
}

TEST(LockedSyncCallTest, CallsRunOnTheWorkerAndExcludeTheHostWhileItHoldsTheLock) {
  LockedSyncCall sync;
  int shared = 0;
  std::atomic<bool> started{false};
  std::thread::id ranOn;
  // Taken before the worker exists, so its task cannot run ahead of the check that shared is still
  // 0.
  auto lock = sync.Lock();
  std::thread worker([&] {
    auto task = [&] {
      ranOn = std::this_thread::get_id();
      shared = 2;
    };
    started.store(true);
    sync.Run(task);
  });
  while (!started.load()) std::this_thread::yield();
  // started is set just before Run, so these yields give the worker time to reach the lock.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_EQ(shared, 0);  // the call waits while the host holds the lock
  lock.unlock();
  // Read before the join, after which get_id returns the empty id.
  const std::thread::id workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(shared, 2);
  EXPECT_EQ(ranOn, workerId);
}

}  // namespace
}  // namespace sky
