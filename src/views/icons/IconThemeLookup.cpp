#include "views/icons/IconThemeLookup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/linux/IconTheme.h"
#include "views/icons/IconFiles.h"

namespace icon_theme_lookup {

namespace {

constexpr int qtPixmapCacheKB = 1024;

// Qt's icon themes are not safe to use from two threads at once: every use
// of them here holds this lock.
std::mutex& themeLock() {
    static std::mutex lock;
    return lock;
}

std::function<std::optional<std::string>()>& xsettingsReader() {
    static std::function<std::optional<std::string>()> reader;
    return reader;
}

// The theme folders' stamps when Qt's themes were last set up or read again.
std::vector<std::optional<files::FileStamp>>& lastFolderStamps() {
    static std::vector<std::optional<files::FileStamp>> stamps;
    return stamps;
}

// Where a theme's PNG is taken before what Qt would draw (see
// icon_theme::IconFinder::largerPng): Qt prefers a theme's scalable picture at
// every size it covers, and draws SVG Tiny alone; a PNG large enough is
// drawn as its theme made it. Read with Qt's themes and dropped with them.
struct Finder {
    std::optional<icon_theme::IconFinder> finder;
    std::string chosen, fallback;
};
Finder& pngFinder() {
    static Finder finder;
    return finder;
}

bool onMainThread() { return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(); }

}  // namespace

void setXSettingsThemeReader(std::function<std::optional<std::string>()> reader) {
    const std::lock_guard<std::mutex> lock(themeLock());
    xsettingsReader() = std::move(reader);
}

void useDesktopIconTheme(bool again) {
    const std::lock_guard<std::mutex> lock(themeLock());
    static bool done = false;
    if (done && !again) return;
    if (!done) {
        // Qt's icon loader keeps what it loads and scales in the pixmap cache
        // too, a copy of what the icon images keep: a small cache is enough for it.
        QPixmapCache::setCacheLimit(qtPixmapCacheKB);
    }
    done = true;
    // The same folders and theme whatever the platform plugin (the headless
    // picture's offscreen platform has none of its own): what the window shows.
    const icon_theme::Environment env = icon_theme::Environment::current();
    QStringList paths;
    for (const auto& dir : icon_theme::searchPaths(env)) paths << QString::fromStdString(dir.string());
    for (const QString& path : QIcon::themeSearchPaths())
        if (!paths.contains(path)) paths << path;
    QIcon::setThemeSearchPaths(paths);
    lastFolderStamps() = icon_theme::folderStamps(env);
    static const QString platformTheme = QIcon::themeName();  // the desktop's, before we set any
    const std::optional<std::string> desktop =
        platformTheme.isEmpty() ? std::nullopt : std::optional(platformTheme.toStdString());
    // Without a platform theme that knows the desktop's (a bare X session, the
    // generic theme's "hicolor"), the X settings manager may name it.
    std::optional<std::string> xsettings;
    if ((!desktop || *desktop == "hicolor") && xsettingsReader()) xsettings = xsettingsReader()();
    const std::string chosen = icon_theme::chooseTheme(env, desktop, xsettings);
    QIcon::setThemeName(QString::fromStdString(chosen));
    // Qt looks in the fallback theme (and the themes it inherits) after the
    // chosen theme's own chain and hicolor.
    const std::string fallback = icon_theme::fallbackTheme(env, chosen);
    QIcon::setFallbackThemeName(QString::fromStdString(fallback));
    pngFinder() = {icon_theme::IconFinder(icon_theme::searchPaths(env)), chosen, fallback};
}

bool refreshThemes(bool entriesChanged) {
    useDesktopIconTheme();
    auto stamps = icon_theme::folderStamps(icon_theme::Environment::current());
    const std::lock_guard<std::mutex> lock(themeLock());
    const bool foldersChanged = stamps != lastFolderStamps();
    if (!foldersChanged && !entriesChanged) return false;
    lastFolderStamps() = std::move(stamps);
    // Setting the search paths, even the same ones, drops every theme Qt has read.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
    Finder& f = pngFinder();
    f.finder.emplace(icon_theme::searchPaths(icon_theme::Environment::current()));
    return foldersChanged;
}

QImage themeIcon(const std::string& icon, int edge, bool& again) {
    // An absolute path names an image file of the entry's choosing: any
    // folder, with the same limits on size as a bundle's icon.
    if (icon.starts_with('/')) return icon_files::load(icon, "/");
    const QString name = QString::fromStdString(icon);
    // A name with a slash or an extension is not a theme name.
    if (icon.find('/') != std::string::npos) return {};
    useDesktopIconTheme();
    {
        const std::lock_guard<std::mutex> lock(themeLock());
        // The pixels asked for are the screen's (a tile's points times the
        // device pixel ratio); the ratio picks between folders of equal size.
        const int scale = qGuiApp ? std::max(1, qRound(qGuiApp->devicePixelRatio())) : 1;
        Finder& f = pngFinder();
        if (auto png = f.finder->largerPng(f.chosen, f.fallback, icon, edge, scale)) {
            QImage image = icon_files::load(png->string(), "/");
            if (!image.isNull()) return image;
        }
        QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull()) {
            // Qt keeps up to a hundred looked-up icons, each holding the image it
            // loaded for them. A copy of our own (detached, nothing else changes)
            // loads the image for itself and drops it when it goes.
            themed.setIsMask(themed.isMask());
            const QPixmap pm = themed.pixmap(QSize(edge, edge));
            if (!pm.isNull()) return pm.toImage();
            // A platform without pixmaps off the main thread: the main thread looks again.
            if (!onMainThread()) {
                again = true;
                return {};
            }
        }
    }
    // Old entries name a file in the shared pixmaps folder.
    for (const char* ext : {".png", ".svg", ".xpm", ""}) {
        const std::string file = "/usr/share/pixmaps/" + icon + ext;
        QImage found = icon_files::load(file, "/usr/share/pixmaps");
        if (!found.isNull()) return found;
    }
    return {};
}

}  // namespace icon_theme_lookup
