// The sound card as a wave input: Qt Multimedia's QAudioSource, run on a thread with its own
// event loop, so that callers need no event loop of theirs. A QCoreApplication must exist.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "recording/buffered_wave_input.h"

class QThread;
class QObject;
class QAudioSource;
class QIODevice;

namespace sky {

// How much audio the sound card hands over at a time. Headless, long blocks keep the process
// asleep most of the time; the window takes shorter ones so that the dial moves at least 20
// times a second.
inline constexpr int kHeadlessBlockMilliseconds = 1000;
inline constexpr int kWindowBlockMilliseconds = 50;

class QtWaveInput final : public BufferedWaveInput {
 public:
  // deviceName: empty or "default" for the default input, else an input's id or description.
  explicit QtWaveInput(std::string deviceName = {},
                       int blockMilliseconds = kHeadlessBlockMilliseconds);
  ~QtWaveInput() override;

  // Main thread: why the last Open failed, for the user.
  const std::string& LastError() const { return lastError_; }

 private:
  class Sink;
  WaveResult OpenSource(const WaveFormat& format) override;
  WaveResult StartSource() override;
  void StopSource() override;
  void CloseSource() override;
  void RunOnAudioThread(const std::function<void()>& f);

  std::string deviceName_;
  int blockMilliseconds_;
  std::string lastError_;
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<QObject> context_;
  QAudioSource* source_ = nullptr;
  Sink* sink_ = nullptr;
  struct Chosen;
  std::unique_ptr<Chosen> chosen_;
};

}  // namespace sky
