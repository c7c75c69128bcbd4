#pragma once
// The drop targets' records: each turns a toolkit drop callback into a call
// of the drag engine. The views translate their toolkit's drag events into
// DropInfo and call these; all decisions stay in the store.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/LaunchItem.h"

class LauncherStore;

// One plain-text item of a drag. The load completes later, possibly on
// another thread; the completion gets the text or nothing.
class PayloadProvider {
public:
    virtual ~PayloadProvider() = default;
    virtual void loadString(std::function<void(std::optional<std::string>)> completion) = 0;
};

struct DropInfo {
    double x = 0;  // in the target's own coordinates, origin top left, y down
    double y = 0;
    std::vector<std::shared_ptr<PayloadProvider>> textProviders;
};

enum class DropOperation { move };
struct DropProposal {
    DropOperation operation = DropOperation::move;
};

// Reads the drag's plain-text payload and, back on the main queue with the
// store still alive, adopts the drag and runs then.
void recoverPayload(LauncherStore& store, const DropInfo& info, std::function<void(LauncherStore&)> then);

struct TileDropDelegate {
    LaunchItem item;
    TileContext context;
    LauncherStore& store;

    bool validateDrop(const DropInfo&) const { return true; }
    bool performDrop(const DropInfo& info);
    void dropEntered(const DropInfo& info) { hover(info); }
    std::optional<DropProposal> dropUpdated(const DropInfo& info) {
        hover(info);
        return DropProposal{};
    }
    void dropExited(const DropInfo& info);

    DropZone dropZone(double x, double y) const;

private:
    void hover(const DropInfo& info);
};

struct PageDropDelegate {
    LauncherStore& store;
    int pageIndex;
    int itemCount;

    bool validateDrop(const DropInfo&) const { return true; }
    bool performDrop(const DropInfo& info);
    void dropEntered(const DropInfo&) {}
    std::optional<DropProposal> dropUpdated(const DropInfo&) { return DropProposal{}; }
    void dropExited(const DropInfo&) {}

    std::optional<int> cellIndex(double x, double y) const;
};

struct EdgeDropDelegate {
    LauncherStore& store;
    int delta;

    bool validateDrop(const DropInfo&) const { return true; }
    bool performDrop(const DropInfo& info);
    void dropEntered(const DropInfo& info);
    std::optional<DropProposal> dropUpdated(const DropInfo&) { return DropProposal{}; }
    void dropExited(const DropInfo& info);
};

struct FolderOutsideDelegate {
    LauncherStore& store;
    Uuid folderID;

    bool validateDrop(const DropInfo&) const { return true; }
    bool performDrop(const DropInfo& info);
    void dropEntered(const DropInfo& info);
    std::optional<DropProposal> dropUpdated(const DropInfo&) { return DropProposal{}; }
    void dropExited(const DropInfo&) {}
};

struct EndDragDelegate {
    LauncherStore& store;

    bool validateDrop(const DropInfo&) const { return true; }
    bool performDrop(const DropInfo& info);
    void dropEntered(const DropInfo&) {}
    std::optional<DropProposal> dropUpdated(const DropInfo&) { return DropProposal{}; }
    void dropExited(const DropInfo&) {}
};
