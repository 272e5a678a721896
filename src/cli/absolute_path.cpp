#include "cli/absolute_path.h"

#include <system_error>

namespace sky {

namespace fs = std::filesystem;

namespace {

// "a/b/" as "a/b", so that the last step is a name.
fs::path WithoutTrailingSeparator(fs::path path) {
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

fs::path AbsolutePath(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = WithoutTrailingSeparator(fs::absolute(path, ec));
  if (ec) return path;
  const fs::path normal = WithoutTrailingSeparator(absolute.lexically_normal());
  if (normal == absolute) return absolute;
  // The same file or folder either way, or (for one still to be made) the same folder holds it.
  if (fs::exists(absolute, ec)) return fs::equivalent(absolute, normal, ec) ? normal : absolute;
  const fs::path from = absolute.parent_path(), to = normal.parent_path();
  if (!fs::exists(from, ec)) return normal;
  return fs::equivalent(from, to, ec) ? normal : absolute;
}

}  // namespace sky
