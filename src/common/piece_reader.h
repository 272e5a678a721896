// Reading a regular file of bounded size piece by piece, for files too large to be held whole
// beside what is made of them: a table of millions of events would otherwise sit in memory twice,
// as its file image and as its rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/safe_file.h"

namespace sky {

class PieceReader {
 public:
  static constexpr size_t kPieceBytes = size_t{1} << 20;

  PieceReader() = default;
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // Opens path when it is a regular file of at most maxBytes. False with the reason, naming the
  // file, in the words of ReadWholeFile.
  bool Open(const std::filesystem::path& path, std::string* error = nullptr,
            uint64_t maxBytes = kMaxWholeFileBytes);
  // The file's size when it was opened; the bytes read may differ when it changes meanwhile.
  uint64_t SizeAtOpen() const { return sizeAtOpen_; }
  // The next piece, empty at the end of the file; valid until the next call. False with the
  // reason when the read fails or the file has grown past maxBytes.
  bool Next(std::string_view& piece, std::string* error = nullptr);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  uint64_t maxBytes_ = 0;
  uint64_t sizeAtOpen_ = 0;
  uint64_t read_ = 0;
  std::string buffer_;
};

}  // namespace sky
