/*
 * Turns the user's environment into a list of language names, loads the first gettext table found
 * for them and answers text lookups from it. useUsersTable runs the whole chain: languages, then
 * load, which passes the file's bytes to parseMo, then use, which publishes the table through the
 * pointer in current(). localized reads that pointer without a lock, so the table has to be in
 * place before other threads look texts up.
 */
#include "formats/base/Translations.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "formats/base/Files.h"
#include "formats/base/Text.h"

namespace translations {

namespace {
// Tables are small; anything bigger is not ours.
constexpr std::size_t maxTableBytes = 4 * 1024 * 1024;

const Table*& current() {
    static const Table* table = nullptr;
    return table;
}

// Built byte by byte, so neither alignment nor the machine's own byte order matters: 01 02 00 00
// gives 513, or 0x01020000 when swapped. The caller has to make sure that four bytes exist at that
// position.
std::uint32_t word(std::string_view bytes, std::size_t at, bool swapped) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        w |= static_cast<std::uint32_t>(b) << (swapped ? 8 * (3 - i) : 8 * i);
    }
    return w;
}

// The string of a descriptor table's entry i, up to its first NUL (plural forms follow it).
std::optional<std::string_view> entry(std::string_view bytes, std::uint32_t table, std::uint32_t i, bool swapped) {
    // Widened to 64 bits because table and i come from the file and their 32-bit sum could wrap
    // round to a position that passes the size check.
    const std::uint64_t at = std::uint64_t(table) + std::uint64_t(i) * 8;
    if (at + 8 > bytes.size()) return std::nullopt;
    const std::uint64_t length = word(bytes, at, swapped), offset = word(bytes, at + 4, swapped);
    // The terminating NUL must lie inside the file too: in 100 bytes, offset 90 with length 9 just
    // fits, while length 10 is refused.
    if (offset + length >= bytes.size() || bytes[offset + length] != '\0') return std::nullopt;
    std::string_view s = bytes.substr(offset, length);
    return s.substr(0, s.find('\0'));
}
}  // namespace

std::optional<Table> parseMo(std::string_view bytes) {
    if (bytes.size() < 20) return std::nullopt;
    bool swapped;
    // The magic number, tried in both orders, tells which byte order the file was written in.
    if (word(bytes, 0, false) == 0x950412deu) swapped = false;
    else if (word(bytes, 0, true) == 0x950412deu) swapped = true;
    else return std::nullopt;
    if ((word(bytes, 4, swapped) >> 16) > 1) return std::nullopt;  // an unknown major revision
    const std::uint32_t count = word(bytes, 8, swapped);
    const std::uint32_t originals = word(bytes, 12, swapped), translated = word(bytes, 16, swapped);
    // Refuses a count whose 8-byte descriptors could not fit in the file, before the loop starts.
    if (std::uint64_t(count) * 8 > bytes.size()) return std::nullopt;
    Table table;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto key = entry(bytes, originals, i, swapped);
        auto text = entry(bytes, translated, i, swapped);
        if (!key || !text) return std::nullopt;
        // The header (empty key) and texts that are not UTF-8 are left out.
        if (key->empty() || text->empty() || !text::isValidUtf8(*text)) continue;
        // Of duplicate keys, the first entry stays.
        table.emplace(std::string(*key), std::string(*text));
    }
    return table;
}

std::vector<std::string> languages(const std::function<const char*(const char*)>& getenv) {
    auto value = [&](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    std::string locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_MESSAGES");
    if (locale.empty()) locale = value("LANG");
    const auto bare = [](std::string name) {  // ll_CC.codeset@modifier -> ll_CC
        return name.substr(0, name.find_first_of(".@"));
    };
    // The locale alone decides this: under C or POSIX, LANGUAGE is not even read.
    if (locale.empty() || bare(locale) == "C" || bare(locale) == "POSIX") return {};
    // LANGUAGE, a colon-separated list, goes before the locale (as with gettext).
    std::vector<std::string> wanted;
    std::string list = value("LANGUAGE");
    // Empty items are skipped: "fr::de" gives fr and de. The clamped colon puts start past the end
    // after the last item, which ends the loop.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        if (colon > start) wanted.push_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    wanted.push_back(locale);
    std::vector<std::string> result;
    for (const std::string& name : wanted) {
        const std::string full = bare(name);
        if (full.empty() || full == "C" || full == "POSIX") continue;
        const std::string language = full.substr(0, full.find('_'));
        // What follows Japanese is less wanted than the source text: "pt_BR:ja:fr" gives pt_BR and
        // pt, and fr is never tried.
        if (language == "ja") break;
        for (const std::string& candidate : {full, language})
            if (std::find(result.begin(), result.end(), candidate) == result.end()) result.push_back(candidate);
    }
    return result;
}

Table load(const std::filesystem::path& localeDir, const std::vector<std::string>& languages, std::string* problem) {
    for (const std::string& language : languages) {
        const auto file = localeDir / language / "LC_MESSAGES" / "tilora.mo";
        auto read = files::readWhole(file, maxTableBytes);
        // Only a missing file moves the search on to the next language. One that is too large,
        // unreadable or malformed ends it with an empty table, even if a later language has a good
        // one.
        if (read.status == files::ReadStatus::missing) continue;
        if (read.status == files::ReadStatus::ok)
            if (auto table = parseMo(read.data)) return std::move(*table);
        if (problem) *problem = file.string();
        return {};
    }
    return {};
}

std::filesystem::path localeDirFor(const std::filesystem::path& launcher) {
    // For /usr/libexec/tilora/tilora the three steps up lead to /usr. The path is handled as text,
    // so symbolic links are not followed.
    return (launcher.parent_path().parent_path().parent_path() / "share" / "locale").lexically_normal();
}

void use(Table table) {
    // Kept for the life of the process: localized() hands out copies of its entries.
    static Table kept;
    kept = std::move(table);
    current() = &kept;
}

std::string useUsersTable(const std::filesystem::path& localeDir) {
    std::string problem;
    use(load(localeDir, languages([](const char* name) { return std::getenv(name); }), &problem));
    return problem;
}

}  // namespace translations

namespace text {
std::string localized(std::string_view japanese) {
    if (const translations::Table* table = translations::current()) {
        // parseMo drops empty and non-UTF-8 translations, so those texts miss here and are shown
        // in Japanese.
        auto it = table->find(std::string(japanese));
        if (it != table->end()) return it->second;
    }
    return std::string(japanese);
}
}  // namespace text
