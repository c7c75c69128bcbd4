/*
 * Keeps settings in a map that the constructor fills once from a property list file. Reads are
 * answered from the map, and each change to a writable store writes the whole map back. The status
 * found at opening steers the first save: a file that could not be decoded is moved aside before
 * another takes its place.
 */
#include <limits>

#include "platform/Defaults.h"
#include "formats/base/Files.h"
#include "formats/PropertyList.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t maxDefaultsFile = 16 * 1024 * 1024;

// Settings are Booleans, numbers and strings; other kinds are left out, so
// their readers see the wrong type and use their defaults.
std::optional<DefaultsValue> valueOf(const plist::Value& v) {
    if (auto b = std::get_if<bool>(&v.v)) return DefaultsValue(*b);
    if (auto i = std::get_if<std::int64_t>(&v.v)) return DefaultsValue(*i);
    if (auto d = std::get_if<double>(&v.v)) return DefaultsValue(*d);
    if (auto s = std::get_if<std::string>(&v.v)) return DefaultsValue(*s);
    return std::nullopt;
}

plist::Value nodeOf(const DefaultsValue& v) {
    return std::visit([](const auto& x) { return plist::Value{x}; }, v);
}
}  // namespace

PlistFileDefaults::PlistFileDefaults(fs::path file, bool writable, SystemLog* log)
    : file_(std::move(file)), writable_(writable), log_(log) {
    auto read = files::readWhole(file_, maxDefaultsFile);
    if (read.status == files::ReadStatus::missing) {
        status_ = OpenStatus::missing;
        return;
    }
    std::optional<plist::Value> root;
    if (read.status == files::ReadStatus::ok) root = plist::parse(read.data);
    // Any read status other than ok or missing leaves root empty, so an unreadable file and one
    // whose root is not a dictionary both end as undecodable, with no values loaded.
    if (!root || !root->isDict()) {
        status_ = OpenStatus::undecodable;
        return;
    }
    status_ = OpenStatus::ok;
    for (const auto& [key, value] : *root->dict())
        if (auto v = valueOf(value)) values_[key] = *v;
}

std::optional<DefaultsValue> PlistFileDefaults::object(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void PlistFileDefaults::setObject(const std::string& key, const DefaultsValue& value) {
    // The map changes first, so object() returns the new value even when the store is read-only or
    // the save fails.
    values_[key] = value;
    if (writable_) writeFile();
}

void PlistFileDefaults::writeFile() {
    // status_ is not reset by a save, so without keptAside_ the next save would move away the file
    // this one wrote.
    if (status_ == OpenStatus::undecodable && !keptAside_) {
        auto aside = files::keepAside(file_);
        if (!aside) {
            // Never overwrite what we could not read and could not move.
            if (log_) log_->log("Tilora: 設定ファイルを読めませんでした: " + file_.string());
            return;
        }
        keptAside_ = true;
        if (log_) log_->log("Tilora: 読めない設定ファイルを退避しました: " + aside->string());
    }
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    plist::Dict root;
    for (const auto& [k, v] : values_) root.emplace(k, nodeOf(v));
    const std::string data = plist::toXml(plist::Value{std::move(root)});
    if (auto err = files::writeAtomically(file_, data); err && log_)
        log_->log("Tilora: 設定を保存できませんでした: " + *err);
}
