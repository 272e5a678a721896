// The two steps every durable write here is made of: all the bytes reach the file, and a new or
// renamed name reaches its folder's entry on the disk.
#pragma once

#include <filesystem>
#include <string_view>

namespace sky {

// Writes every byte, going on after interruptions; false (errno set) when the file takes no more.
bool WriteAllBytes(int fd, std::string_view bytes);

// Syncs the folder, so that a name created or renamed in it lasts a power loss.
bool SyncFolder(const std::filesystem::path& folder);

// Syncs the folder that holds path (the current folder for a bare name).
bool SyncFolderOf(const std::filesystem::path& path);

}  // namespace sky
