#include "recording/capture_worker.h"

namespace sky {

TSwapWaveInBuffers::TSwapWaveInBuffers(const Setup& setup) : setup_(setup) {}

TSwapWaveInBuffers::~TSwapWaveInBuffers() {
  if (thread_.joinable()) {
    Terminate();
    setup_.captureEvent->Signal();
    thread_.join();
  }
}

void TSwapWaveInBuffers::Resume() {
  thread_ = std::thread([this] { Execute(); });
}

void TSwapWaveInBuffers::Join() {
  if (thread_.joinable()) thread_.join();
}

void TSwapWaveInBuffers::Execute() {
  int activeBuffer = 0;
  setup_.consumer->BeginRecording();
  while (!terminated_.load()) {
    setup_.captureEvent->Wait();
    // Handle every buffer that is already done before waiting again: two completions that came
    // while the worker was busy leave only one signal behind.
    while (!terminated_.load()) {
      WaveHeader* header = setup_.headers[activeBuffer];
      if (!header->Done()) break;
      // A buffer that the reset at stop returns part-filled is not handed on: its tail is stale.
      if (header->bytesRecorded < header->length) break;
      HandleBuffer(header);
      activeBuffer = 1 - activeBuffer;
    }
  }
  finished_.store(true);
}

void TSwapWaveInBuffers::HandleBuffer(WaveHeader* header) {
  if (header->lostBytesBefore > 0) {
    const uint64_t total = lostBytes_.fetch_add(header->lostBytesBefore) + header->lostBytesBefore;
    if (setup_.lossListener) {
      const double rate = setup_.sampleRate;
      const double lost = static_cast<double>(header->lostBytesBefore) / rate;
      const double all = static_cast<double>(total) / rate;
      auto report = [&] { setup_.lossListener->ReportLostAudio(lost, all); };
      setup_.sync->Run(report);
    }
  }
  if (setup_.level) setup_.level->ApplyDueAutoLevel(buffersTaken_);
  ++buffersTaken_;
  if (setup_.consumer->ProcessBuffer(header->data)) {
    auto append = [&] { setup_.consumer->AppendEventRow(); };
    setup_.sync->Run(append);
  }
  setup_.input->Queue(header);
}

}  // namespace sky
