// The dial's picture file: a Windows bitmap read into (and written from) a pixel surface.
#pragma once

#include <filesystem>
#include <string>

#include "common/pixel_surface.h"

namespace sky {

// Reads an uncompressed 24- or 32-bit bitmap, bottom-up or top-down. On failure returns false
// with "Cannot open file <name>" or "Bitmap image is not valid" in error.
bool LoadDialBitmap(const std::filesystem::path& file, PixelSurface& picture,
                    std::string* error = nullptr);

// The same from bytes already read.
bool DecodeDialBitmap(const std::string& bytes, PixelSurface& picture);

// A 24-bit bottom-up bitmap of the picture.
std::string EncodeDialBitmap(const PixelSurface& picture);

}  // namespace sky
