#pragma once
// Whole-file reads and atomic writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace files {
// A file's identity and change stamps: an edit, a replacement or a rename onto
// its path changes at least one of them (the change time even when the
// modification time is set back).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint32_t mode = 0;
    std::int64_t modifiedSec = 0, modifiedNsec = 0;
    std::int64_t changedSec = 0, changedNsec = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path (links followed), of name in an open folder,
// or of an open file; nothing when it cannot be read.
std::optional<FileStamp> stampOf(const std::string& path);
std::optional<FileStamp> stampAt(int folderFd, const std::string& name);
std::optional<FileStamp> stampOfOpen(int fd);

// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over path. When path is a symbolic link, the file it leads to is
// replaced and the link kept. Returns an error description, or nothing on success.
std::optional<std::string> writeAtomically(const std::filesystem::path& path, const std::string& data);
// Removes what interrupted writes of path left behind: regular files named
// ".<name>.XXXXXX" beside the file path leads to. Returns how many.
std::size_t removeStaleTemporaries(const std::filesystem::path& path);
// path with its chain of symbolic links followed (at most forty), even when
// the last target does not exist yet.
std::filesystem::path resolveLinks(const std::filesystem::path& path);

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
