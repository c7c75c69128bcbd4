// Launching an application, and the hooks around each showing.
#include "store/LauncherStore.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <variant>

#include "formats/DesktopEntry.h"
#include "model/DesktopLaunch.h"
#include "formats/base/Text.h"

namespace {
// The name the user knows the application at path by, for the notice of a failure.
std::string knownName(const std::vector<AppInfo>& records, const std::string& path) {
    auto record = std::find_if(records.begin(), records.end(), [&](const AppInfo& a) { return a.path == path; });
    return record != records.end() ? record->name : std::filesystem::path(path).stem().string();
}

// What is told of a failed start: one log line and a notice whose summary is given.
Workspace::Completion tellFailures(SystemLog& log, std::string summary) {
    return [&log, summary = std::move(summary)](const std::optional<std::string>& error) {
        if (error) log.tell("Tilora: 起動できませんでした: " + *error, summary, *error);
    };
}

// Starts what programFor worked out, or tells why there is nothing to start.
void startOrTell(Workspace& workspace, std::variant<ProgramStart, std::string> program,
                 const Workspace::Completion& told) {
    if (auto* failure = std::get_if<std::string>(&program))
        told(*failure);
    else
        workspace.startProgram(std::get<ProgramStart>(program), told);
}
}  // namespace

void LauncherStore::launch(const std::string& path) {
    auto told = tellFailures(env_.log, text::filledIn(text::localized("「%1」を起動できませんでした"),
                                                      knownName(scannedApps(), path)));
    if (!desktop::isEntryFile(path))
        env_.workspace.openApplication(path, told);
    else
        startOrTell(env_.workspace, desktop_launch::programFor(path), told);
    dismiss();
}

std::vector<desktop_launch::ActionChoice> LauncherStore::actionsOf(const std::string& path) const {
    if (!desktop::isEntryFile(path)) return {};
    return desktop_launch::actionsOf(path);
}

void LauncherStore::launchAction(const std::string& path, const std::string& actionID) {
    // The action as the menu showed it; its ID when the entry no longer has it.
    std::string actionName = actionID;
    for (const auto& choice : actionsOf(path))
        if (choice.id == actionID) actionName = choice.name;
    auto told = tellFailures(env_.log, text::filledIn(text::localized("「%1」の「%2」を起動できませんでした"),
                                                      knownName(scannedApps(), path), actionName));
    startOrTell(env_.workspace, desktop_launch::programFor(path, actionID), told);
    dismiss();
}

void LauncherStore::measureFor(double screenWidth, double screenHeight) {
    GridMetrics next = gridMetrics(screenWidth, screenHeight);
    if (next != metrics_.get()) metrics_ = next;
}

void LauncherStore::prepareForShow(double screenWidth, double screenHeight, bool reloadStands) {
    measureFor(screenWidth, screenHeight);
    if (!reloadStands) reload();
    focusTick_ = focusTick_ + 1;
}

void LauncherStore::prepareForHide() {
    query_ = std::string();
    openFolderID_ = std::nullopt;
    clearSelection();
    endDrag();
}
