#pragma once
// Change notification on folders: whether anything in the watched folders
// changed since the watch was last asked. Linux's inotify; elsewhere the
// watch cannot tell, and the caller must look for itself.
//
// Nothing runs in the background: the events wait in the kernel's queue until
// drain() reads them, so a hidden program spends no time on them.
#include <cstdint>
#include <string>
#include <unordered_map>

class FolderWatch {
public:
    FolderWatch() = default;  // the kernel's queue is made at the first round
    ~FolderWatch();
    FolderWatch(FolderWatch&& other) noexcept;
    FolderWatch& operator=(FolderWatch&& other) noexcept;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    enum class Added {
        watched,
        absent,  // nothing there, or not a folder: the folder above sees it come
        failed,  // cannot be watched (no inotify, no more watches, a network file system...)
    };
    // A round of watches: the folders watched in earlier rounds and not again
    // in this one are no longer watched when it ends.
    void beginRound();
    void endRound();
    // Watches name in the open folder folderFd (the folder itself when name
    // is empty), following links, in the current round. Add the watch before
    // reading the folder, so that a change made after the reading shows as an event.
    Added watch(int folderFd, const std::string& name = {});

    enum class Changes { none, some };
    // Reads every waiting event without blocking. some: something changed in
    // a watched folder, events were lost, or the queue could not be read.
    Changes drain();

private:
    void close();
    int fd_ = -1;  // -1: not made yet, or inotify is unavailable
    std::uint64_t round_ = 0;
    std::unordered_map<int, std::uint64_t> rounds_;  // by watch descriptor: the last round that watched it
};
