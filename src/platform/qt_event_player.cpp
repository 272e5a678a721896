#include "platform/qt_event_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "viewer/wave_data.h"

namespace sky {
namespace {

// The format of the file's samples; an invalid one for what the sink cannot take.
QAudioFormat FormatOf(const WavHeader& header) {
  QAudioFormat format;
  if (header.bits == 8) {
    format.setSampleFormat(QAudioFormat::UInt8);
  } else if (header.bits == 16) {
    format.setSampleFormat(QAudioFormat::Int16);
  } else {
    return QAudioFormat();
  }
  format.setSampleRate(static_cast<int>(header.rate));
  format.setChannelCount(header.channels);
  return format;
}

}  // namespace

QtEventPlayer::QtEventPlayer() = default;

QtEventPlayer::~QtEventPlayer() {
  finished_ = nullptr;
  Release();
}

void QtEventPlayer::PlayOnce(const std::filesystem::path& file) { Play(file, {}); }

void QtEventPlayer::PlayToEnd(const std::filesystem::path& file, std::function<void()> finished) {
  Play(file, std::move(finished));
}

void QtEventPlayer::StopSound() {
  finished_ = nullptr;
  ++sound_;
  Release();
}

void QtEventPlayer::Release() {
  if (sink_) {
    sink_->disconnect(this);
    sink_->stop();
    sink_.reset();
  }
  buffer_.close();
}

void QtEventPlayer::Play(const std::filesystem::path& file, std::function<void()> finished) {
  // A new sound cuts off the one still playing; its end is never told.
  StopSound();
  finished_ = std::move(finished);
  const uint64_t sound = sound_;
  WaveData wave;
  const QAudioFormat format =
      ReadWaveFile(file, wave) == WaveReadResult::kNoFile ? QAudioFormat() : FormatOf(wave.header);
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (!format.isValid() || device.isNull() || wave.bytes.empty()) {
    // Nothing to hear: the end comes at once, after this call as promised.
    QTimer::singleShot(0, this, [this, sound] {
      if (sound == sound_) End();
    });
    return;
  }
  samples_ = QByteArray(reinterpret_cast<const char*>(wave.bytes.data()),
                        static_cast<qsizetype>(wave.bytes.size()));
  buffer_.setData(samples_);
  buffer_.open(QIODevice::ReadOnly);
  sink_ = std::make_unique<QAudioSink>(device, format);
  const qint64 totalUs = format.durationForBytes(static_cast<qint32>(samples_.size()));
  connect(
      sink_.get(), &QAudioSink::stateChanged, this, [this, sound, totalUs](QAudio::State state) {
        if (sound != sound_) return;
        if (state == QAudio::IdleState) {
          // Every sample has gone to the sound server, whose buffer still holds the last of them:
          // the sound ends when what was handed over has been played.
          const qint64 leftUs = std::clamp<qint64>(totalUs - sink_->processedUSecs(), 0, totalUs);
          QTimer::singleShot(static_cast<int>(leftUs / 1000), Qt::PreciseTimer, this,
                             [this, sound] {
                               if (sound == sound_) End();
                             });
        } else if (state == QAudio::StoppedState) {
          // Stopped by the device's error (our own stops disconnect first).
          QTimer::singleShot(0, this, [this, sound] {
            if (sound == sound_) End();
          });
        }
      });
  sink_->start(&buffer_);
}

void QtEventPlayer::End() {
  ++sound_;
  Release();
  if (auto finished = std::exchange(finished_, nullptr)) finished();
}

}  // namespace sky
