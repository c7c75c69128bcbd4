#pragma once
// The layout file as the store knows it: reading it, writing the arrangement
// (or only noting that a save is due while saves are held), and the bytes and
// stamps last read or written, which spare a save that would change nothing.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/LaunchItem.h"
#include "model/LayoutFile.h"
#include "formats/base/Files.h"
#include "platform/SystemLog.h"

class LayoutPersistence {
public:
    // Nothing for file: there is no place for the layout; nothing is read or written.
    LayoutPersistence(std::optional<std::filesystem::path> file, SystemLog& log);
    LayoutPersistence(const LayoutPersistence&) = delete;

    const std::optional<std::filesystem::path>& file() const { return file_; }

    // The layout the file holds. Nothing when it is missing, or cannot be
    // read: then the file is kept aside (the default arrangement will be
    // saved in its place) and the fault logged.
    std::optional<SavedLayout> load();
    // Whether an arrangement stands: one read from the file, or the default
    // one a first reload made (markLoaded). Until then a reload makes it.
    bool loadedFromDisk() const { return loadedFromDisk_; }
    void markLoaded() { loadedFromDisk_ = true; }

    // Writes the arrangement, unless the file already holds these bytes and
    // is unchanged since. While saves are held it only notes that one is due.
    // Every failure is logged; the first of a run of failures (until a save
    // succeeds again) is also told to the user: what they arrange is not kept.
    void save(const std::vector<LaunchItem>& items, const std::set<std::string>& hidden,
              const std::vector<std::string>& favorites);
    void holdSaves() { held_ = true; }
    // Ends the hold; true when a save came meanwhile (the caller saves then).
    bool releaseSaves();

private:
    void failed(const std::string& cause);

    std::optional<std::filesystem::path> file_;
    SystemLog& log_;
    bool failureTold_ = false;
    bool loadedFromDisk_ = false;
    bool held_ = false;
    bool due_ = false;
    // What the file holds as far as this store knows: the bytes last read or
    // written and the file's stamps then.
    std::string onDisk_;
    std::optional<files::FileStamp> stamp_;
    // The arrangement those bytes encode, when this store wrote them: an
    // equal one needs no encoding to know it would write the same.
    struct SavedState {
        std::vector<LaunchItem> items;
        std::set<std::string> hidden;
        std::vector<std::string> favorites;
        bool operator==(const SavedState&) const = default;
    };
    std::optional<SavedState> saved_;
};
