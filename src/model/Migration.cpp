/*
 * Carries four settings and the layout file over from the predecessor's domain and folder, filling
 * only what this launcher lacks, and then sets a flag that makes later calls return at once.
 */
#include "model/Migration.h"

#include "model/Preferences.h"
#include "model/LayoutFile.h"
#include "platform/Defaults.h"
#include "formats/base/Files.h"

namespace fs = std::filesystem;

void migrateFromPredecessor(Defaults& own, const PredecessorOpener& openPredecessor,
                            const std::optional<fs::path>& applicationSupport) {
    if (prefs::readMigratedFromOrvale(own)) return;
    if (const Defaults* predecessor = openPredecessor ? openPredecessor() : nullptr) {
        for (const std::string& key : {prefs::sortOrder, prefs::favoritesOnly, prefs::hotCorner, prefs::showInDock}) {
            if (own.object(key)) continue;  // a value set in this launcher wins
            if (auto v = predecessor->object(key)) own.setObject(key, *v);
        }
    }
    if (applicationSupport) {
        fs::path from = *applicationSupport / "Orvale" / "layout.json";
        fs::path to = *applicationSupport / "Tilora" / "layout.json";
        // Passing ec keeps errors of the file system calls from throwing past the flag set at the
        // end.
        std::error_code ec;
        if (fs::exists(from, ec) && !fs::exists(to, ec)) {
            fs::create_directories(to.parent_path(), ec);
            // Byte for byte, and never half a file.
            auto read = files::readWhole(from, maxLayoutFileBytes);
            if (read.status == files::ReadStatus::ok) files::writeAtomically(to, read.data);
        }
    }
    // Set last, so a run cut short is repeated; values and a layout already taken over are then
    // kept.
    own.setBool(prefs::migratedFromOrvale, true);
}
