// Event files played on the default sound output through Qt Multimedia's QAudioSink. The sound
// runs in the background; the main thread's event loop stays free and hears of its end.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "viewer/sequential_playback.h"

class QAudioSink;

namespace sky {

class QtEventPlayer final : public QObject, public EventPlayer {
 public:
  // Main thread, with an event loop (the sound's end is told through it).
  QtEventPlayer();
  ~QtEventPlayer() override;

  void PlayOnce(const std::filesystem::path& file) override;
  void PlayToEnd(const std::filesystem::path& file, std::function<void()> finished) override;
  void StopSound() override;

 private:
  void Play(const std::filesystem::path& file, std::function<void()> finished);
  void End();
  void Release();

  std::unique_ptr<QAudioSink> sink_;
  QByteArray samples_;
  QBuffer buffer_;
  std::function<void()> finished_;
  uint64_t sound_ = 0;  // which sound a late notice belongs to
};

}  // namespace sky
