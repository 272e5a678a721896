#include "common/piece_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sky {
namespace {

std::string TooLarge(const std::filesystem::path& path, uint64_t maxBytes) {
  return path.string() + ": larger than " + std::to_string(maxBytes) +
         " bytes, more than a file of this kind can hold";
}

}  // namespace

PieceReader::~PieceReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool PieceReader::Open(const std::filesystem::path& path, std::string* error, uint64_t maxBytes) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  maxBytes_ = maxBytes;
  read_ = 0;
  fd_ = OpenRegularFile(path, error);
  if (fd_ < 0) return false;
  struct stat info {};
  sizeAtOpen_ =
      ::fstat(fd_, &info) == 0 && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  if (sizeAtOpen_ > maxBytes_) {
    if (error) *error = TooLarge(path_, maxBytes_);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  buffer_.resize(kPieceBytes);
  return true;
}

bool PieceReader::Next(std::string_view& piece, std::string* error) {
  piece = {};
  if (fd_ < 0) return true;
  for (;;) {
    // POSIX reads: a stream would throw on a read error.
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = path_.string() + ": " + std::strerror(errno);
      return false;
    }
    // The size is checked as the bytes come, so a file that grows while it is read is caught.
    read_ += static_cast<uint64_t>(n);
    if (read_ > maxBytes_) {
      if (error) *error = TooLarge(path_, maxBytes_);
      return false;
    }
    piece = std::string_view(buffer_.data(), static_cast<size_t>(n));
    return true;
  }
}

}  // namespace sky
