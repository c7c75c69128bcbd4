// Launching an application, and the hooks around each showing.
#include "store/LauncherStore.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <variant>

#include "formats/DesktopEntry.h"
#include "model/DesktopLaunch.h"
#include "formats/base/Text.h"

void LauncherStore::launch(const std::string& path) {
    // The name the user knows it by, for the notice of a failure.
    const auto& records = scannedApps();
    auto record = std::find_if(records.begin(), records.end(), [&](const AppInfo& a) { return a.path == path; });
    std::string name = record != records.end() ? record->name : std::filesystem::path(path).stem().string();
    SystemLog& log = env_.log;
    auto told = [&log, name = std::move(name)](const std::optional<std::string>& error) {
        if (error)
            log.tell("Tilora: 起動できませんでした: " + *error,
                     text::filledIn(text::localized("「%1」を起動できませんでした"), name), *error);
    };
    if (!desktop::isEntryFile(path)) {
        env_.workspace.openApplication(path, told);
    } else if (auto program = desktop_launch::programFor(path); auto* failure = std::get_if<std::string>(&program)) {
        told(*failure);
    } else {
        env_.workspace.startProgram(std::get<ProgramStart>(program), told);
    }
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
