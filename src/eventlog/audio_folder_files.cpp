#include "eventlog/audio_folder_files.h"

#include <cctype>
#include <system_error>

namespace sky {
namespace {

std::string FoldedFileName(std::string name) {
#ifdef _WIN32
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
  return name;
}

}  // namespace

AudioFolderFiles::AudioFolderFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    // A file whose status cannot be read is left out; the listing goes on.
    std::error_code statusError;
    if (it->is_regular_file(statusError)) {
      names_.insert(FoldedFileName(it->path().filename().string()));
    }
  }
}

bool AudioFolderFiles::HasAudioFile(std::string_view eventName) const {
  return names_.contains(FoldedFileName(std::string(eventName) + ".wav"));
}

}  // namespace sky
