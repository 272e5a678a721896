/*
 * Builds a recording up and takes it down again around two one-second buffers that pass between
 * the input device and the capture worker. The level polls get the samples as they arrive, and
 * their event wakes the level monitor. A start that fails once the device is open ends through
 * Stop, so both ways out share one teardown: reset, workers, consumer, device.
 */
#include "recording/recording_session.h"

#include <chrono>
#include <thread>

namespace sky {

WaveResult RecordingSession::Start(const RecordingSessionSetup& setup) {
  if (recording_) return WaveResult::kFailed;
  setup_ = setup;
  const auto rate = static_cast<size_t>(setup_.sampleRate);
  for (int i = 0; i < 2; ++i) buffers_[i].assign(rate, 128);
  lostBytes_.store(0);

  WaveResult result = setup_.input->Open(WaveFormat{setup_.sampleRate}, &captureEvent_);
  if (result != WaveResult::kOk) {
    for (auto& b : buffers_) b = {};
    return result;
  }
  polls_ = std::make_unique<LevelPolls>(
      setup_.sampleRate, setup_.options ? *setup_.options : noOptions_, &polledEvent_);
  display_ = {polls_.get(), setup_.sync, setup_.host, setup_.shared, &shownMode_};
  // Set before the device starts, so that the polls count from the stream's first sample.
  setup_.input->SetArrivalListener(polls_.get());
  for (int i = 0; i < 2; ++i) {
    WaveHeader& h = headers_[i];
    h.data = buffers_[i].data();
    h.length = static_cast<uint32_t>(rate);
    h.bytesRecorded = 0;
    h.lostBytesBefore = 0;
    h.flags.store(0);
    // After a failure the loop still fills in the other header but hands nothing more to the
    // device.
    if (result == WaveResult::kOk) result = setup_.input->Prepare(&h);
    if (result == WaveResult::kOk) result = setup_.input->Queue(&h);
  }

  TSwapWaveInBuffers::Setup capture;
  capture.input = setup_.input;
  capture.captureEvent = &captureEvent_;
  capture.headers[0] = &headers_[0];
  capture.headers[1] = &headers_[1];
  capture.sampleRate = setup_.sampleRate;
  capture.consumer = setup_.consumer;
  capture.sync = setup_.sync;
  capture.lossListener = setup_.host;
  capture.level = &display_;

  if (result == WaveResult::kOk) {
    capture_ = std::make_unique<TSwapWaveInBuffers>(capture);
    capture_->Resume();
    result = setup_.input->Start();
  }
  if (result != WaveResult::kOk) {
    // Stop returns at once unless this is set, and it has to clean up the half-made start.
    recording_ = true;
    Stop();
    return result;
  }
  monitor_ = std::make_unique<Tlevel>(display_, &polledEvent_);
  monitor_->Resume();
  recording_ = true;
  return WaveResult::kOk;
}

void RecordingSession::WaitServing(auto finished) {
  while (!finished()) {
    // A worker may be waiting for this thread to run its synchronised call; a bare Join would then
    // never return.
    setup_.sync->ServePending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RecordingSession::Stop() {
  if (!recording_) return;
  setup_.input->Reset();
  if (capture_) capture_->Terminate();
  if (monitor_) monitor_->Terminate();
  // The reset's signal may have been taken before the request to end: wake the worker again.
  captureEvent_.Signal();
  if (capture_) {
    WaitServing([this] { return capture_->Finished(); });
    capture_->Join();
    lostBytes_.store(capture_->LostBytes());
    capture_.reset();
  }
  if (monitor_) {
    WaitServing([this] { return monitor_->Finished(); });
    monitor_->Join();
    monitor_.reset();
  }
  setup_.consumer->DropOpenEvent();
  ReleaseDevice();
  recording_ = false;
}

void RecordingSession::ReleaseDevice() {
  // A buffer the worker queued again after the first reset is still with the device.
  setup_.input->Reset();
  for (auto& h : headers_) setup_.input->Unprepare(&h);
  setup_.input->Close();
  for (auto& b : buffers_) b = {};
  // Detached before polls_ is destroyed, since the input was given a bare pointer to it.
  setup_.input->SetArrivalListener(nullptr);
  polls_.reset();
}

}  // namespace sky
