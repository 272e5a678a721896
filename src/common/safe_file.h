// File writes that never leave a half-written file over a good one, and whole-file reads that
// only take regular files of a bounded size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sky {

// The most bytes a whole-file read takes unless its caller gives less: a table of 10^7 events
// of the recorder's own cells is about 370 MB; an endless device is refused at this point.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{1} << 30;

// Whether a replacing write may put new bytes at path (a link counts as what it names): true when
// nothing is there yet, or when it is a regular file that the real user may write, whose mode
// lets anyone write it at all (root included: a write-protected file stays protected), that has
// no other hard link and whose owner a replacement can keep. A rename would break the link or
// give the file to this user, and writing it in place could tear it at a power loss, so such a
// file is refused rather than rewritten. False with the reason, naming the file, in error.
bool MayReplaceFile(const std::filesystem::path& path, std::string* error = nullptr);

// Writes bytes to a temporary file beside path, syncs it, renames it over path and syncs the
// folder, so that after a power loss path holds the old or the new bytes. A target that
// MayReplaceFile refuses is left alone. On any failure the temporary file is removed, the old
// file (if any) stays as it was, false is returned and error (when given) receives the reason.
// The new file keeps the old one's mode, owner and group. The temporary file has a
// SaveTemporaryName, and its writer holds a lock on it until the rename, so no clean-up takes
// it for a leftover.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Takes the bytes of a file piece by piece; false when they could not be written.
using ByteSink = std::function<bool(std::string_view)>;

// The same, with the bytes handed to the sink by produce, so that a large file never has to be
// held whole in memory. produce returns false to give the file up (its sink failed, or it found
// it cannot go on): the old file then stays, and error is set only for the system's failures.
bool WriteFileReplacing(const std::filesystem::path& path,
                        const std::function<bool(const ByteSink&)>& produce,
                        std::string* error = nullptr);

// Appends bytes to path, creating it when missing. False (with the reason) when it cannot, also
// when path is no regular file or is write-protected (as MayReplaceFile sees protection).
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes,
                  std::string* error = nullptr);

// Opens path for reading when it is a regular file (a link counts as what it names): a FIFO
// would block the open or the read for ever, and a device such as /dev/zero never ends. The file
// descriptor, or -1 with the reason ("PATH: not a regular file", or the system's) in error.
int OpenRegularFile(const std::filesystem::path& path, std::string* error = nullptr);

// Reads a whole regular file of at most maxBytes. False (with the reason, naming the file) when
// it cannot be opened or read, is no regular file, or is larger.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   std::string* error = nullptr, uint64_t maxBytes = kMaxWholeFileBytes);

}  // namespace sky
