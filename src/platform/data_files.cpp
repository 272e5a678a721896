/*
 * Looks for a data file in the working folder, then in the data folder reached from the
 * executable's own. Filesystem errors go into an error code and count as not found.
 */
#include "platform/data_files.h"

#include <system_error>

namespace sky {

namespace fs = std::filesystem;

fs::path ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path FindDataFile(std::string_view name, const fs::path& workingFolder,
                      const fs::path& executableFolder) {
  std::error_code ec;
  const fs::path own = workingFolder / name;
  if (fs::is_regular_file(own, ec)) return own;
  if (!executableFolder.empty()) {
    // The path from the executable's folder to the data folder, fixed by the install layout.
    const fs::path shipped = executableFolder / SKYECHOLOG_DATA_FROM_BINDIR / name;
    // Normalizing removes the ".." steps from the path by text alone, without resolving symbolic
    // links.
    if (fs::is_regular_file(shipped, ec)) return shipped.lexically_normal();
  }
  return fs::path(name);
}

fs::path FindDataFile(std::string_view name) {
  std::error_code ec;
  return FindDataFile(name, fs::current_path(ec), ExecutableFolder());
}

}  // namespace sky
