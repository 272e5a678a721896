/*
 * Converts between Windows bitmap bytes and a pixel surface. Decoding checks the header fields and
 * the total length before it makes a surface or reads a pixel; loading adds the reading of the
 * file and the error text. Encoding writes the 24-bit bottom-up form.
 */
#include "shell/dial_bitmap.h"

#include "common/little_endian.h"
#include "common/safe_file.h"

namespace sky {

namespace {

constexpr int kMaxSide = 16384;  // far above any dial; keeps a hostile header from costing memory

}  // namespace

bool DecodeDialBitmap(const std::string& b, PixelSurface& picture) {
  // A file header of 14 bytes and an info header of 40; with these present, the fixed-offset reads
  // below stay inside b.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t offset = GetLittleEndian(b, 10, 4);
  const uint32_t infoSize = GetLittleEndian(b, 14, 4);
  if (infoSize < 40) return false;
  const auto width = static_cast<int32_t>(GetLittleEndian(b, 18, 4));
  const auto rawHeight = static_cast<int32_t>(GetLittleEndian(b, 22, 4));
  const uint32_t planes = GetLittleEndian(b, 26, 2);
  const uint32_t bits = GetLittleEndian(b, 28, 2);
  const uint32_t compression = GetLittleEndian(b, 30, 4);
  if (planes != 1 || (bits != 24 && bits != 32) || compression != 0) return false;
  if (width < 1 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide ||
      rawHeight > kMaxSide) {
    return false;
  }
  const bool topDown = rawHeight < 0;
  // The range test has ruled out the lowest 32-bit value, which has no positive counterpart.
  const int height = topDown ? -rawHeight : rawHeight;
  const size_t bytesPerPixel = bits / 8;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
  const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
  if (offset < 14 + infoSize || offset + stride * height > b.size()) return false;

  // Built apart and moved out at the end, so a failed decode leaves the caller's picture as it
  // was.
  PixelSurface p(width, height);
  for (int row = 0; row < height; ++row) {
    // Bottom-up files hold the last row first: of 100 rows, row 0 of the picture is row 99 in the
    // file.
    const size_t at = offset + stride * static_cast<size_t>(topDown ? row : height - 1 - row);
    for (int x = 0; x < width; ++x) {
      const size_t px = at + x * bytesPerPixel;  // stored blue, green, red
      const auto channel = [&](size_t i) { return static_cast<uint8_t>(b[px + i]); };
      p.SetPixel(x, row, Rgb(channel(2), channel(1), channel(0)));
    }
  }
  picture = std::move(p);
  return true;
}

bool LoadDialBitmap(const std::filesystem::path& file, PixelSurface& picture, std::string* error) {
  // Regular files only: a FIFO in place of the picture would hold up the start for ever.
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) {
    if (error) *error = "Cannot open file " + file.string();
    return false;
  }
  if (!DecodeDialBitmap(bytes, picture)) {
    if (error) *error = "Bitmap image is not valid";
    return false;
  }
  return true;
}

std::string EncodeDialBitmap(const PixelSurface& picture) {
  const size_t stride = (static_cast<size_t>(picture.Width()) * 3 + 3) / 4 * 4;
  const auto imageSize = static_cast<uint32_t>(stride * picture.Height());
  std::string out = "BM";
  AppendLittleEndian(out, 54 + imageSize, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 54, 4);
  AppendLittleEndian(out, 40, 4);
  AppendLittleEndian(out, static_cast<uint32_t>(picture.Width()), 4);
  // A positive height marks the rows as bottom-up, which is why the loop below starts with the
  // last one.
  AppendLittleEndian(out, static_cast<uint32_t>(picture.Height()), 4);
  AppendLittleEndian(out, 1, 2);
  AppendLittleEndian(out, 24, 2);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, imageSize, 4);
  AppendLittleEndian(out, 2835, 4);  // 72 dots per inch
  AppendLittleEndian(out, 2835, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 0, 4);
  for (int row = picture.Height() - 1; row >= 0; --row) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Color c = picture.Pixel(x, row);
      out.push_back(static_cast<char>(BlueOf(c)));
      out.push_back(static_cast<char>(GreenOf(c)));
      out.push_back(static_cast<char>(RedOf(c)));
    }
    // Fills the row up to the stride: 1 zero byte at a width of 5, none at 4.
    out.append(stride - static_cast<size_t>(picture.Width()) * 3, '\0');
  }
  return out;
}

}  // namespace sky
