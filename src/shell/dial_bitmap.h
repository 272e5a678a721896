// The dial's picture: a plain pixel picture loaded from (and written as) a Windows bitmap file.
// Colours are 0x00BBGGRR, red in the low byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sky::shell {

using DialColour = uint32_t;

class DialPicture {
 public:
  DialPicture() = default;
  DialPicture(int width, int height, DialColour fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Outside the picture a read gives 0 and a write is ignored.
  DialColour Pixel(int x, int y) const;
  void SetPixel(int x, int y, DialColour c);
  const std::vector<DialColour>& Pixels() const { return pixels_; }  // rows from the top

  friend bool operator==(const DialPicture&, const DialPicture&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<DialColour> pixels_;
};

// Reads an uncompressed 24- or 32-bit bitmap, bottom-up or top-down. On failure returns false
// with "Cannot open file <name>" or "Bitmap image is not valid" in error.
bool LoadDialBitmap(const std::filesystem::path& file, DialPicture& picture, std::string& error);

// The same from bytes already read.
bool DecodeDialBitmap(const std::string& bytes, DialPicture& picture);

// A 24-bit bottom-up bitmap of the picture.
std::string EncodeDialBitmap(const DialPicture& picture);

}  // namespace sky::shell
