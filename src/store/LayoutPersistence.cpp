/*
 * Reads and writes the layout file, and avoids writes that would change nothing. It remembers the
 * file's last known bytes, its stamp, and the state those bytes were encoded from. A save compares
 * against these and writes only when the content or the file itself differs. While saves are held,
 * a request is only noted, and the caller of releaseSaves() must then save. With no file path,
 * both loading and saving do nothing.
 */
#include "store/LayoutPersistence.h"

#include <utility>

#include "formats/base/Text.h"
#include "store/GridMetrics.h"

LayoutPersistence::LayoutPersistence(std::optional<std::filesystem::path> file, SystemLog& log)
    : file_(std::move(file)), log_(log) {}

std::optional<SavedLayout> LayoutPersistence::load() {
    if (!file_) return std::nullopt;
    const auto& file = *file_;
    // Stamped before reading: if the file changes during the read, the older stamp will not match
    // later, and the next save writes instead of wrongly skipping.
    const auto stamp = files::stampOf(file.string());
    auto read = files::readWhole(file, maxLayoutFileBytes);
    // A missing file is an ordinary first start: nothing is logged or moved aside.
    if (read.status == files::ReadStatus::missing) return std::nullopt;
    std::string problem;
    std::optional<SavedLayout> layout;
    if (read.status == files::ReadStatus::ok) {
        auto decoded = decodeLayout(read.data, static_cast<std::size_t>(GridMetrics{}.pageSize()));
        if (auto* l = std::get_if<SavedLayout>(&decoded))
            layout = std::move(*l);
        else
            problem = std::get<LayoutDecodeError>(decoded).message;
    } else {
        problem = read.error;
    }
    if (!layout) {
        // The default arrangement will be saved in its place: keep the old file beside.
        if (auto aside = files::keepAside(file))
            log_.log("Tilora: 並びのファイルを読めないため退避しました: " + aside->string() + " (" + problem + ")");
        else
            log_.log("Tilora: 並びのファイルを読めませんでした: " + file.string() + " (" + problem + ")");
        return std::nullopt;
    }
    loadedFromDisk_ = true;
    onDisk_ = std::move(read.data);
    stamp_ = stamp;
    // The caller may still alter what it gets, so no state is recorded as matching these bytes;
    // the next save encodes and compares afresh.
    saved_.reset();
    return layout;
}

// Returns whether a save came in while held, and clears that note so it is reported once.
bool LayoutPersistence::releaseSaves() {
    held_ = false;
    return std::exchange(due_, false);
}

void LayoutPersistence::save(const std::vector<LaunchItem>& items, const std::set<std::string>& hidden,
                             const std::vector<std::string>& favorites) {
    if (!file_) return;
    if (held_) {
        due_ = true;
        return;
    }
    const auto& file = *file_;
    // The same bytes as the file holds, unchanged since: nothing to write.
    const bool sameState =
        saved_ && saved_->items == items && saved_->hidden == hidden && saved_->favorites == favorites;
    std::string bytes = sameState ? onDisk_ : encodeLayout(items, hidden, favorites);
    // An unchanged state still checks the stamp: if the file was altered or removed from outside,
    // the remembered bytes are written again.
    if (stamp_ && bytes == onDisk_ && files::stampOf(file.string()) == stamp_) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return failed(ec.message() + " (" + file.parent_path().string() + ")");
    if (auto err = files::writeAtomically(file, bytes)) {
        // Without a stamp the next save cannot be skipped, so it tries the write again even for
        // the same arrangement.
        stamp_.reset();
        saved_.reset();
        return failed(*err);
    }
    failureTold_ = false;
    onDisk_ = std::move(bytes);
    stamp_ = files::stampOf(file.string());
    saved_ = SavedState{items, hidden, favorites};
}

// The first failure goes through tell(), later ones only to the log, until a successful save
// clears the flag.
void LayoutPersistence::failed(const std::string& cause) {
    if (std::exchange(failureTold_, true)) return log_.log("Tilora: 並びを保存できませんでした: " + cause);
    log_.tell("Tilora: 並びを保存できませんでした: " + cause, text::localized("並びを保存できません"),
              text::localized("並べ替えやお気に入りは、保存できるようになるまで残りません。") + "\n" + cause);
}
