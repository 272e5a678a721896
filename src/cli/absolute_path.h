// Paths as the headless commands use and print them: absolute, without "." and ".." steps.
#pragma once

#include <filesystem>

namespace sky {

// path made absolute against the working folder, and "a/../b" made "b" where that names the
// same folder (a ".." after a link would lead elsewhere, and is then kept). Main thread.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

}  // namespace sky
