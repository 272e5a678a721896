// A folder of its own under the temporary folder ($TMPDIR, else /tmp) for one test, removed with
// everything in it when the object goes, also where the test took permissions away.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace sky::test {

class TempFolder {
 public:
  // The tag begins the folder's name, so that a folder left behind by a killed run says which
  // test made it; a random suffix keeps parallel tests and repeated runs apart.
  explicit TempFolder(std::string_view tag = "sky_test") {
    std::string name(tag);
    for (char& c : name) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
      if (!plain) c = '_';
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("cannot create a temporary folder", pattern,
                                              std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    AllowRemoval(path_);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  // Folders a test made read-only or unlistable would keep their contents from remove_all.
  static void AllowRemoval(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) AllowRemoval(entry.path());
    }
  }

  std::filesystem::path path_;
};

}  // namespace sky::test
