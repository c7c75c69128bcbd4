// Launching an application, and the hooks around each showing.
#include "store/LauncherStore.h"

#include <utility>

void LauncherStore::launch(const std::string& path) {
    SystemLog& log = env_.log;
    env_.workspace.openApplication(path, [&log](const std::optional<std::string>& error) {
        if (error) log.log("Tilora: 起動できませんでした: " + *error);
    });
    dismiss();
}

void LauncherStore::measureFor(double screenWidth, double screenHeight) {
    GridMetrics next = gridMetrics(screenWidth, screenHeight);
    if (next != metrics.get()) metrics = next;
}

void LauncherStore::prepareForShow(double screenWidth, double screenHeight, bool reloadStands) {
    measureFor(screenWidth, screenHeight);
    if (!reloadStands) reload();
    focusTick = focusTick + 1;
}

void LauncherStore::prepareForHide() {
    query = std::string();
    openFolderID = std::nullopt;
    clearSelection();
    endDrag();
}
