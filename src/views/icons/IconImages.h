#pragma once
// Application icons as pixmaps for the tiles: the icon files the workspace
// names, loaded safely, scaled once per size and kept.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "formats/base/Files.h"
#include "platform/Workspace.h"
#include "views/icons/IconFiles.h"
#include "views/icons/IconJobs.h"
#include "views/icons/IconThemeLookup.h"

class IconCache;
class Workers;

class IconImages {
public:
    // Scaled pixmaps kept at most, whatever their size.
    static constexpr std::size_t maxEntries = 4096;
    // Bytes of scaled pixmaps kept at least: past the budget the least recently
    // asked for go first. The tiles raise it to a few pages' worth.
    static constexpr std::size_t minBudgetBytes = 2 * 1024 * 1024;
    // Limits on an icon file, checked before it is decoded.
    static constexpr std::size_t maxFileBytes = icon_files::maxFileBytes;
    static constexpr int maxPixels = icon_files::maxPixels;
    // Largest image taken from a multi-image .icns file.
    static constexpr int maxIcnsEdge = icon_files::maxIcnsEdge;
    // Pictures made ahead on worker threads and not asked for yet, at most.
    static constexpr std::size_t maxPending = 256;

    // The platform's images come from source (one platform request per
    // path); pictures made ahead are made by one job of workers at a time.
    IconImages(IconCache& source, Workers& workers);
    IconImages(const IconImages&) = delete;
    IconImages& operator=(const IconImages&) = delete;

    // The icon of the application at path, scaled with smooth interpolation
    // to edge x edge device pixels (aspect kept, centred); the generic icon
    // when it has none or its file cannot be used. Cached per (path, edge).
    // A null pixmap when edge is not positive.
    QPixmap icon(const std::string& path, int edge) { return icon(path, edge, nullptr); }
    // A picture made from a scaled icon, kept in its stead: the plain icon is
    // not kept. id (positive) tells dressings apart; make must give the same
    // picture for the same icon, and may run on a worker thread.
    using Dressing = IconDressing;
    // The icon as icon(path, edge) gives it, dressed; cached per (path, edge,
    // dressing id) and made again exactly when icon() would be.
    QPixmap icon(const std::string& path, int edge, const Dressing* dressing);
    // Starts making icon(path, edge, dressing) on a worker thread, unless it is
    // kept or already under way. icon() takes the result when it is asked for
    // (waiting for a worker that has begun, making it itself when none has),
    // so the picture is the same whichever thread made it. True while it is
    // still being made (asking again once it is done keeps it).
    bool prefetch(const std::string& path, int edge, const Dressing* dressing);
    // During the first showing of the process only: the picture when it is
    // kept or made ahead and done; nothing while a worker has it queued or
    // under way (pending is then set), so that the first frame after a start
    // waits for no icon. Otherwise, and at any other time, as icon() does.
    QPixmap iconIfReady(const std::string& path, int edge, const Dressing* dressing, bool& pending);
    // Icons under way or made on worker threads and not yet asked for.
    std::size_t pendingCount() const { return static_cast<std::size_t>(jobs_.size()); }
    // Lets go of the pictures made ahead, or still to be made, for the
    // applications keep refuses (their tiles went out of sight): a picture
    // nobody asked for is memory outside the budget. One a worker is making
    // now is dropped when it is done.
    void letGoMadeAhead(const std::function<bool(const std::string& path)>& keep);
    // Whether a picture of path is being made ahead, or made and not asked for yet.
    bool madeAheadFor(const std::string& path) const;
    // The generic application icon, drawn: a neutral rounded square with the
    // "app" symbol.
    QPixmap genericIcon(int edge);

    // Loads an image file as an application icon (see icon_files::load).
    static QImage loadIconFile(const std::string& file, const std::string& bundlePath) {
        return icon_files::load(file, bundlePath);
    }
    // A desktop entry's icon: an image file by absolute path, else a name in
    // the desktop's icon theme (see useDesktopIconTheme), else a file in
    // /usr/share/pixmaps. Null when there is none.
    static QImage themeIcon(const std::string& icon, int edge) {
        bool again = false;
        return icon_theme_lookup::themeIcon(icon, edge, again);
    }
    // Points Qt's icon themes at the desktop's folders and theme (see
    // icon_theme_lookup::useDesktopIconTheme).
    static void useDesktopIconTheme(bool again = false) { icon_theme_lookup::useDesktopIconTheme(again); }
    // A new showing: the image file behind each kept icon is looked at again
    // (its stamps, once per showing, when the icon is next asked for), so
    // that an icon file changed on disk is drawn anew; when the icon themes'
    // folders changed (a package installed icons), every icon is made again.
    // firstOfProcess: the first showing after a start, whose first frame
    // waits for no icon.
    void newShowing(bool firstOfProcess);
    // Drops every scaled pixmap (a reload found applications gone).
    void clear();
    // Scaled application icons held now (generic icons not counted).
    std::size_t cachedCount() const { return static_cast<std::size_t>(icons_.size()); }
    // Their bytes, as the budget counts them (whole kB an icon).
    std::size_t cachedBytes() const { return static_cast<std::size_t>(icons_.totalCost()) * 1024; }
    std::size_t budgetBytes() const { return static_cast<std::size_t>(icons_.maxCost()) * 1024; }
    // Raises the budget to at least this many bytes (never lowers it).
    void keepAtLeast(std::size_t bytes);

private:
    static QString keyOf(const std::string& path, int edge, const Dressing* dressing);
    // Keeps a made picture (the generic icon in place of a null one) and gives it.
    QPixmap keep(const QString& key, const std::shared_ptr<const IconImage>& image, MadeIcon made, int edge,
                 const Dressing* dressing);
    struct Kept {
        QPixmap pixmap;
        std::shared_ptr<const IconImage> from;  // the platform's answer it was made from
        std::string file;                       // the image file read, when known
        std::optional<files::FileStamp> stamp;  // its stamps then
        std::uint64_t checked = 0;              // the showing it was last looked at in
    };
    bool stillCurrent(Kept& kept, const std::shared_ptr<const IconImage>& from);
    // The platform's image for path; after a reload that found applications
    // new or read anew, the icon themes are read again first.
    std::shared_ptr<const IconImage> sourceImage(const std::string& path);
    IconCache& source_;
    QCache<QString, Kept> icons_{minBudgetBytes / 1024};  // key: edge, '\n', path; cost in kB
    std::uint64_t showing_ = 1;
    std::uint64_t sourceGeneration_ = 0;  // the source's generation the themes were read for
    bool firstShowing_ = false;
    QHash<QString, std::shared_ptr<IconJob>> jobs_;  // same keys as icons_
    IconJobQueue ahead_;
    std::unordered_map<int, QPixmap> generic_;
    std::unordered_map<qint64, QPixmap> genericDressed_;  // key: edge, dressing id
};
