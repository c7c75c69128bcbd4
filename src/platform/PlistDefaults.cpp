#include <plist/plist.h>

#include <limits>

#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t maxDefaultsFile = 16 * 1024 * 1024;

std::optional<DefaultsValue> valueOf(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return DefaultsValue(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return DefaultsValue(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return DefaultsValue(d);
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        std::string str = s ? s : "";
        free(s);
        return DefaultsValue(str);
    }
    default: return std::nullopt;  // arrays, dictionaries, data and dates are not used as settings
    }
}

plist_t nodeOf(const DefaultsValue& v) {
    if (auto b = std::get_if<bool>(&v)) return plist_new_bool(*b ? 1 : 0);
    if (auto i = std::get_if<std::int64_t>(&v)) return plist_new_uint(static_cast<uint64_t>(*i));
    if (auto d = std::get_if<double>(&v)) return plist_new_real(*d);
    return plist_new_string(std::get<std::string>(v).c_str());
}
}  // namespace

PlistFileDefaults::PlistFileDefaults(fs::path file, bool writable, SystemLog* log)
    : file_(std::move(file)), writable_(writable), log_(log) {
    auto read = files::readWhole(file_, maxDefaultsFile);
    if (read.status == files::ReadStatus::missing) {
        status_ = OpenStatus::missing;
        return;
    }
    plist_t root = nullptr;
    if (read.status == files::ReadStatus::ok && !read.data.empty() &&
        read.data.size() < std::numeric_limits<uint32_t>::max())
        plist_from_memory(read.data.data(), static_cast<uint32_t>(read.data.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        if (root) plist_free(root);
        status_ = OpenStatus::undecodable;
        return;
    }
    status_ = OpenStatus::ok;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char* key = nullptr;
        plist_t val = nullptr;
        plist_dict_next_item(root, it, &key, &val);
        if (!key) break;
        if (auto v = valueOf(val)) values_[key] = *v;
        free(key);
    }
    free(it);
    plist_free(root);
}

std::optional<DefaultsValue> PlistFileDefaults::object(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void PlistFileDefaults::setObject(const std::string& key, const DefaultsValue& value) {
    values_[key] = value;
    if (writable_) writeFile();
}

void PlistFileDefaults::writeFile() {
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
    plist_t root = plist_new_dict();
    for (const auto& [k, v] : values_) plist_dict_set_item(root, k.c_str(), nodeOf(v));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    std::string data(xml ? xml : "", length);
    plist_to_xml_free(xml);
    plist_free(root);
    if (auto err = files::writeAtomically(file_, data); err && log_)
        log_->log("Tilora: 設定を保存できませんでした: " + *err);
}
