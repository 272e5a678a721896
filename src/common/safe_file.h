// File writes that never leave a half-written file over a good one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sky {

// Writes bytes to a temporary file beside path, flushes it and renames it over path.
// On any failure the temporary file is removed, the old file (if any) stays as it was,
// false is returned and error (when given) receives the system's reason.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Appends bytes to path, creating it when missing. False (with the reason) when it cannot.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes,
                  std::string* error = nullptr);

// Reads a whole file. False (with the reason) when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   std::string* error = nullptr);

}  // namespace sky
