// skyecholog-cli record fed through a pipe as a receiver's audio comes, for the tests that kill
// it or change its files while it records: the amplitude trigger at a fixed level on 8-bit
// audio at 11025 samples per second, one echo's seconds at a time, and the rows it prints read
// back as they come.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/burst_generator.h"
#include "support/process.h"

namespace sky::test {

inline constexpr int kPipedRate = 11025;
inline constexpr char kPipedStartTime[] = "2026-12-15T10:00:00Z";

// `record --input -` at kPipedRate, the trigger at 20 without the automatic level, one second
// to close an event, no filters, the recording's clock starting at startTime; then extra.
inline std::vector<std::string> PipedRecordArguments(const std::vector<std::string>& extra = {},
                                                     const char* startTime = kPipedStartTime) {
  std::vector<std::string> args = {
      "record", "--input",         "-",   "--rate",       "11025",  "--auto-level",
      "off",    "--trigger-level", "20",  "--stop-after", "1",      "--filter",
      "none",   "--pulse-filter",  "off", "--start-time", startTime};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Three seconds: a 0.2 s burst, then the quiet that closes it (one event).
inline std::vector<uint8_t> OneEchoAudio() {
  return GenerateBursts(kPipedRate, 3 * kPipedRate, {{100, kPipedRate / 5, 60, 1000}});
}

class PipedRecorder {
 public:
  // Starts skyecholog-cli with args in dir, environment (NAME=VALUE) added to the test's own.
  // A test that writes to a recorder it killed gets an error, not SIGPIPE.
  PipedRecorder(const std::filesystem::path& dir, std::vector<std::string> args,
                const std::vector<std::string>& environment = {}) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    child_ =
        std::make_unique<ChildProcess>(SKYECHOLOG_CLI, std::move(args), dir,
                                       ChildStreams{in[0], out[1], kNullStream, {}}, environment);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~PipedRecorder() {
    CloseInput();
    child_.reset();  // kills a recorder still running
    if (output_ >= 0) ::close(output_);
  }
  PipedRecorder(const PipedRecorder&) = delete;
  PipedRecorder& operator=(const PipedRecorder&) = delete;

  bool Started() const { return child_ && child_->Started() && input_ >= 0; }

  // All of the samples; false when the recorder no longer reads them (it ended or was killed).
  bool Write(const uint8_t* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(input_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Write(const std::vector<uint8_t>& samples) { return Write(samples.data(), samples.size()); }

  // Waits until the recorder has printed count rows in all (each is in its table's journal by
  // then), or its output ended, or timeout passed. Whether it had.
  bool WaitForRows(size_t count, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (rows_ < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd wait{output_, POLLIN, 0};
      const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      for (ssize_t i = 0; i < n; ++i) rows_ += buffer[i] == '\n' ? 1 : 0;
    }
    return true;
  }

  // The end of the input, as when the receiver's stream ends.
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void Kill() { child_->Signal(SIGKILL); }
  // The exit status, or 128 + the signal that ended it (ChildProcess::Wait).
  int Wait() { return child_->Wait(); }

 private:
  std::unique_ptr<ChildProcess> child_;
  int input_ = -1;
  int output_ = -1;
  size_t rows_ = 0;
};

}  // namespace sky::test
