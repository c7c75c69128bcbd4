#pragma once
// Whole-file reads and atomic writes.
#include <filesystem>
#include <optional>
#include <string>

namespace files {
// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over path. Returns an error description, or nothing on success.
std::optional<std::string> writeAtomically(const std::filesystem::path& path, const std::string& data);

enum class ReadStatus { ok, missing, unreadable, tooLarge };
struct ReadResult {
    ReadStatus status;
    std::string data;
    std::string error;  // description when not ok
};
ReadResult readWhole(const std::filesystem::path& path, std::size_t maxBytes);
// The same, for a path relative to an open folder (AT_FDCWD: the working folder).
ReadResult readWholeAt(int folderFd, const std::string& relativePath, std::size_t maxBytes);

// Moves an undecodable file aside as "<name>.unreadable-<time>" so that it
// is not overwritten. Returns the new path, or nothing when the move failed.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path);
}  // namespace files
