#include "cli/record_signals.h"

#include <csignal>

namespace sky {
namespace {

std::atomic<bool> stopRequested{false};
std::atomic<const MainThreadWakeup*> wakeOnStop{nullptr};
std::atomic<SampleSource*> cancelOnStop{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<const MainThreadWakeup*>::is_always_lock_free);
static_assert(std::atomic<SampleSource*>::is_always_lock_free);

void OnStopSignal(int) {
  stopRequested.store(true);
  if (const MainThreadWakeup* wakeup = wakeOnStop.load()) wakeup->Wake();
  if (SampleSource* source = cancelOnStop.load()) source->Cancel();
}

}  // namespace

std::atomic<bool>& StopRequested() { return stopRequested; }

void InstallStopSignals(const MainThreadWakeup& wakeup) {
  wakeOnStop.store(&wakeup);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A terminal or a remote session that goes away stops the recording as Ctrl+C does, so that
  // its table is written; under nohup the hangup stays ignored and the recording goes on.
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) {
    sigaction(SIGHUP, &action, nullptr);
  }
  // A reader that goes away (`record ... | head`) must not end the recording before the table
  // is written; the lines it misses are in the table.
  std::signal(SIGPIPE, SIG_IGN);
}

void NoWakeOnStop() { wakeOnStop.store(nullptr); }

void CancelOnStop(SampleSource* source) { cancelOnStop.store(source); }

}  // namespace sky
