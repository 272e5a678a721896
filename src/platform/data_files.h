// Finding the program's own data files (the dial picture), wherever the programs are installed
// and when they run from the build tree.
#pragma once

#include <filesystem>
#include <string_view>

namespace sky {

// The folder of the running executable; empty when the system cannot tell it. Any thread.
std::filesystem::path ExecutableFolder();

// The data file `name`: the working folder's own copy when it has one (an observer may keep a
// dial of their own beside the settings), otherwise the copy that comes with the program in
// `executableFolder`/../share/skyecholog (the install layout, which the build tree mirrors).
// When neither exists, the bare name, so that the error names the file the user looks for.
std::filesystem::path FindDataFile(std::string_view name,
                                   const std::filesystem::path& workingFolder,
                                   const std::filesystem::path& executableFolder);

// The same, for the process's working folder and executable. Main thread.
std::filesystem::path FindDataFile(std::string_view name);

}  // namespace sky
