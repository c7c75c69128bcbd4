#pragma once
// The drag engine: one drag's state, hovers turned into merge highlights or
// delayed reorders, page turning at the screen edges, and the end of a drag.
// It reads the store and changes only what its Writes let it: the drag's
// own fields, the reorders a hover waits on, and the page a drag leaves; the
// store's drag operations forward to it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/LaunchItem.h"
#include "platform/Scheduler.h"

class LauncherStore;

class DragEngine {
public:
    // What the engine may change in its store (the store implements it).
    class Writes {
    public:
        virtual void setDragging(std::optional<std::string> key) = 0;
        virtual void setDragGroup(std::vector<std::string> keys) = 0;
        virtual void setMergeTarget(std::optional<std::string> key) = 0;
        virtual void setGapHover(std::optional<std::string> key) = 0;
        // The arrangement (or the favourites) with group moved to target's place.
        virtual void moveGroupInItems(const std::vector<std::string>& group, const std::string& target) = 0;
        virtual void moveGroupInFavorites(const std::vector<std::string>& paths, const std::string& target) = 0;
        // Drops the favourites' trailing gaps.
        virtual void trimFavoriteGaps() = 0;
        virtual void setOpenFolder(std::optional<Uuid> id) = 0;
        virtual void setPage(int page) = 0;

    protected:
        ~Writes() = default;
    };

    DragEngine(LauncherStore& store, Writes& writes) : store_(store), writes_(writes) {}
    DragEngine(const DragEngine&) = delete;
    ~DragEngine();

    std::vector<std::string> group() const;
    void begin(const std::string& key);
    std::vector<std::string> groupFor(const std::string& key) const;
    static bool canDrag(const LaunchItem& item, const TileContext& context);
    void adoptPayload(const std::optional<std::string>& text, const std::function<void()>& continuation);

    void cancelPendingReorder();
    void schedulePendingReorder(const std::string& target, std::function<void()> action);
    // Runs the pending reorder now, if there is one; true when there was.
    bool performPendingReorder();
    bool hasPendingReorder() const { return pendingReorder_ != nullptr; }
    // The tile a pending reorder waits on; the one the last reorder of this
    // drag moved the group to (a drop there moves nothing again).
    const std::optional<std::string>& pendingTarget() const { return pendingTarget_; }
    const std::optional<std::string>& reorderedTarget() const { return reorderedTarget_; }

    void hoverTile(const std::string& key, DropZone zone);
    void hoverGap(const std::string& key);
    void hoverFolderApp(const Uuid& folderID, const std::string& path);
    void hoverFavorite(const std::string& key);
    void leaveGap(const std::string& key);
    void leaveTile(const std::string& key);
    void dragOutOfFolder(const Uuid& folderID);
    void startEdgeFlip(int step);
    void stopEdgeFlip();
    void end();

private:
    LauncherStore& store_;
    Writes& writes_;
    std::shared_ptr<PerformableTask> pendingReorder_;
    std::optional<std::string> pendingTarget_;
    std::optional<std::string> reorderedTarget_;
    TaskHandle edgeTimer_;
};
