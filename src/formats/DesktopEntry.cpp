/*
 * Turns the text of a desktop entry into an Entry with its actions, then answers questions about
 * it: whether to leave it out, what command line it runs, its genre and its search terms. parse
 * stores values raw; unescaping, the UTF-8 check and the choice of language happen when a value is
 * read through Group's methods. exclusionReason and commandLine judge an entry against a Context,
 * which carries the desktops, locale and search path taken from the environment.
 */
#include "formats/DesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "formats/base/Files.h"
#include "formats/base/Text.h"

namespace desktop {

namespace {

// A carriage return is dropped at the end only, which lets files with CRLF line ends read like the
// others. The result is a view into s, so it lives no longer than the text behind it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Works in one pass from left to right, so an escaped backslash followed by n gives a backslash
// and an n, not a line break. A lone backslash at the very end is kept.
std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // Not an escape of strings (lists use "\;"): kept as written.
            out += '\\';
            out += raw[i];
        }
    }
    return out;
}

// Accepts a plain key or one with a language, such as Name[ja]. The part before the bracket may
// hold only letters, digits and hyphens. With Name[] the bracket is at 4 and the size is 6, so 4 +
// 2 >= 6 refuses the empty language.
bool validKey(std::string_view key) {
    if (key.empty()) return false;
    const auto bracket = key.find('[');
    const std::string_view name = key.substr(0, bracket);
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (bracket != std::string_view::npos && (key.back() != ']' || bracket + 2 >= key.size())) return false;
    return true;
}

// Empty pieces are kept: "a::b" gives three strings and an empty input gives one empty string.
// Callers that do not want them must drop them.
std::vector<std::string> splitOn(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// stat follows links, so a link to a program counts. The regular-file test is needed because
// folders usually carry the execute bit too.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Tells an absent key (nothing) from one with an empty value (an empty view). The value is as
// written in the file, with escapes intact and not checked for UTF-8.
std::optional<std::string_view> Group::raw(std::string_view key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return v;
    return std::nullopt;
}

std::optional<std::string> Group::string(std::string_view key) const {
    auto v = raw(key);
    // Text that is not UTF-8 cannot be shown or stored: as if absent.
    if (!v || !text::isValidUtf8(*v)) return std::nullopt;
    return unescape(*v);
}

// Returns the key to read rather than its value, so that localized and localizedList share one
// choice. With locale ja_JP and only Name[ja] and Name present, Name[ja_JP] is tried first and
// Name[ja] is returned. The plain key is the fallback even when the group lacks it, so the
// caller's own read still has to cope with absence.
std::string Group::localizedKey(std::string_view key, std::string_view locale) const {
    // lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the plain key.
    std::string_view lang = locale, country, modifier;
    // The modifier is cut off before the country is looked for; otherwise ja_JP@x would give the
    // country "JP@x".
    if (auto at = lang.find('@'); at != std::string_view::npos) {
        modifier = lang.substr(at + 1);
        lang = lang.substr(0, at);
    }
    if (auto us = lang.find('_'); us != std::string_view::npos) {
        country = lang.substr(us + 1);
        lang = lang.substr(0, us);
    }
    std::vector<std::string> candidates;
    if (!lang.empty()) {
        if (!country.empty() && !modifier.empty())
            candidates.push_back(std::string(lang) + "_" + std::string(country) + "@" + std::string(modifier));
        if (!country.empty()) candidates.push_back(std::string(lang) + "_" + std::string(country));
        if (!modifier.empty()) candidates.push_back(std::string(lang) + "@" + std::string(modifier));
        candidates.push_back(std::string(lang));
    }
    std::string localized;
    for (const std::string& c : candidates) {
        localized.assign(key).append("[").append(c).append("]");
        // A value that is not UTF-8 reads as absent, so the next candidate is taken.
        if (auto v = raw(localized); v && text::isValidUtf8(*v)) return localized;
    }
    return std::string(key);
}

std::optional<std::string> Group::localized(std::string_view key, std::string_view locale) const {
    return string(localizedKey(key, locale));
}

std::vector<std::string> Group::localizedList(std::string_view key, std::string_view locale) const {
    return list(localizedKey(key, locale));
}

// Only the exact word true counts, so an absent key, "True" and "1" all read as false.
bool Group::boolean(std::string_view key) const {
    auto v = raw(key);
    return v && trim(*v) == "true";
}

// Splits before unescaping, since a separator can be told from an escaped one only in the raw
// text: "a\;b;c;" gives "a;b" and "c". Empty items are dropped, so a closing semicolon adds
// nothing. An absent key and a value that is not UTF-8 both give an empty list.
std::vector<std::string> Group::list(std::string_view key) const {
    std::vector<std::string> out;
    auto value = raw(key);
    if (!value || !text::isValidUtf8(*value)) return out;
    std::string item;
    const std::string_view raw = *value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (raw[i] == ';') {
            if (!item.empty()) out.push_back(unescape(item));
            item.clear();
        } else {
            item += raw[i];
        }
    }
    if (!item.empty()) out.push_back(unescape(item));
    return out;
}

// The pointer leads into this entry's own actions, so it is good only while the entry lives and
// that list is unchanged.
const Action* Entry::action(std::string_view id) const {
    for (const Action& a : actions)
        if (a.id == id) return &a;
    return nullptr;
}

std::optional<Entry> parse(std::string_view input) {
    if (input.size() > maxEntryBytes || input.find('\0') != std::string_view::npos) return std::nullopt;
    Entry entry;
    // Keys and values are cut from this copy, not from input. Each action group below is given the
    // same shared text, so the bytes remain for as long as any group of the entry does.
    entry.text = std::make_shared<const std::string>(input);
    const std::string_view bytes = *entry.text;
    // The action groups as found, before the Actions= list picks from them.
    struct Found {
        Action action;
        bool broken = false;
    };
    std::vector<Found> groups;
    Group* group = nullptr;  // the group whose keys are being read; none in a group not read
    bool inEntry = false;    // in the [Desktop Entry] group, where a broken line breaks the file
    bool seenGroup = false;
    constexpr std::string_view actionPrefix = "[Desktop Action ";
    // A last line without a line end stops at bytes.size(), which puts start one past it and ends
    // the loop. When the text does end in a line break, one more empty line is read and skipped.
    for (std::size_t start = 0; start <= bytes.size();) {
        auto end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = trim(bytes.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (!seenGroup) {
                // The first group must be the entry's own.
                if (line != "[Desktop Entry]") return std::nullopt;
                seenGroup = inEntry = true;
                group = &entry;
                continue;
            }
            // An unclosed header is fatal only directly after the entry's own keys; later it
            // merely starts a group whose keys are skipped. The same skipping applies to groups of
            // other kinds and to a second [Desktop Entry].
            if (inEntry && line.back() != ']') return std::nullopt;
            inEntry = false;
            group = nullptr;
            // The extra 1 stands for the closing bracket, so an empty id is refused. For "[Desktop
            // Action new]" the line has 20 characters and the prefix 16, which leaves 20 - 16 - 1
            // = 3 for the id.
            if (line.back() == ']' && line.starts_with(actionPrefix) && line.size() > actionPrefix.size() + 1) {
                std::string id(line.substr(actionPrefix.size(), line.size() - actionPrefix.size() - 1));
                // A group given twice: the first counts.
                if (std::none_of(groups.begin(), groups.end(), [&](const Found& f) { return f.action.id == id; })) {
                    // Adding to the vector may move its elements, so group is set from back()
                    // afterwards; the older pointer was already cleared above.
                    groups.push_back({{std::move(id), Group{entry.text, {}}}});
                    group = &groups.back().action.keys;
                }
            }
            continue;
        }
        if (!seenGroup) return std::nullopt;  // a key before any group
        if (!group) continue;
        const auto eq = line.find('=');
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
        // A line without "=" arrives here with an empty key and fails as well. Outside the entry's
        // own group, a group being read is the last one added, which is why back() is the one to
        // mark.
        if (!validKey(key)) {
            if (inEntry) return std::nullopt;
            // A broken action group is left out; the file stays an entry.
            groups.back().broken = true;
            group = nullptr;
            continue;
        }
        // The first occurrence of a key counts.
        if (!group->has(key)) group->fields.emplace_back(key, trim(line.substr(eq + 1)));
    }
    if (!seenGroup) return std::nullopt;
    // The Actions list decides both which groups are kept and their order, so a group it does not
    // name is dropped. An id listed twice is taken once, and an id whose group is absent or broken
    // is passed over without using up a place under maxActions.
    for (const std::string& id : entry.list("Actions")) {
        if (entry.actions.size() == maxActions) break;
        if (entry.action(id)) continue;
        for (Found& f : groups)
            if (f.action.id == id && !f.broken) entry.actions.push_back(f.action);
    }
    return entry;
}

Context Context::fromEnvironment() {
    Context c;
    if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP"))
        for (std::string& d : splitOn(desktops, ':'))
            if (!d.empty()) c.currentDesktops.push_back(std::move(d));
    // The first variable that is set and not empty decides, even when it asks for no translation:
    // LC_ALL=C with LANG=ja_JP.UTF-8 leaves the locale unset, as the loop ends there.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string locale = v;
        // The encoding is no part of the match: ja_JP.UTF-8@x → ja_JP@x.
        if (auto dot = locale.find('.'); dot != std::string::npos) {
            auto at = locale.find('@', dot);
            locale = locale.substr(0, dot) + (at == std::string::npos ? "" : locale.substr(at));
        }
        if (locale != "C" && locale != "POSIX") c.locale = locale;
        break;
    }
    // The built-in folders stand in only for an unset PATH. One that is set but empty gives no
    // folders, and empty parts of a longer one are dropped instead of meaning the current folder.
    const char* path = std::getenv("PATH");
    for (std::string& p : splitOn(path ? path : "/usr/local/bin:/usr/bin:/bin", ':'))
        if (!p.empty()) c.path.push_back(std::move(p));
    return c;
}

std::optional<std::string> findExecutable(const std::string& name, const std::vector<std::string>& path) {
    if (name.empty()) return std::nullopt;
    if (name.front() == '/') {
        if (isExecutableFile(name)) return name;
        return std::nullopt;
    }
    // A relative path with a slash is refused, as its meaning would depend on the current folder.
    // Bare names go on to the search, where the first folder with a match wins.
    if (name.find('/') != std::string::npos) return std::nullopt;
    for (const std::string& folder : path) {
        std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

// Gives the first reason that applies, in the order of the tests, or nothing when the entry may be
// listed.
std::optional<std::string> exclusionReason(const Entry& entry, const Context& context) {
    if (entry.string("Type").value_or("") != "Application") return "not an application";
    if (entry.boolean("NoDisplay")) return "NoDisplay";
    if (entry.boolean("Hidden")) return "Hidden";
    auto onAnyCurrent = [&](const std::vector<std::string>& desktops) {
        for (const std::string& d : desktops)
            if (std::find(context.currentDesktops.begin(), context.currentDesktops.end(), d) != context.currentDesktops.end())
                return true;
        return false;
    };
    // The two lists differ when empty: an OnlyShowIn that is present but names no desktop excludes
    // the entry everywhere, hence the has() test, while an absent or empty NotShowIn excludes it
    // nowhere.
    if (entry.has("OnlyShowIn") && !onAnyCurrent(entry.list("OnlyShowIn"))) return "OnlyShowIn";
    if (onAnyCurrent(entry.list("NotShowIn"))) return "NotShowIn";
    if (auto tryExec = entry.string("TryExec"); tryExec && !findExecutable(*tryExec, context.path)) return "TryExec";
    if (entry.localized("Name", context.locale).value_or("").empty()) return "no Name";
    // Only the presence of the key is tested here; whether it yields a usable command shows in
    // commandLine.
    if (!entry.has("Exec")) return "no Exec";
    return std::nullopt;
}

// Splits a command into arguments without running a shell. Quoted and plain text that touch form
// one argument, so a"b c"d becomes "ab cd". A backslash is special only inside quotes. An unclosed
// quote or a forbidden escape makes the whole command unreadable.
std::optional<std::vector<std::string>> splitExec(std::string_view exec) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (i + 1 == exec.size()) return std::nullopt;
                const char n = exec[++i];
                // Inside quotes only these may be escaped.
                if (n != '"' && n != '`' && n != '$' && n != '\\') return std::nullopt;
                current += n;
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg) args.push_back(std::move(current));
            // The string may just have been moved from; clearing it gives it a known state before
            // the next argument.
            current.clear();
            inArg = false;
        } else if (c == '"') {
            // Setting inArg at the opening quote makes "" count as an empty argument instead of
            // vanishing.
            quoted = inArg = true;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inArg) args.push_back(std::move(current));
    return args;
}

std::variant<std::vector<std::string>, ExecFault> commandLine(const Entry& entry, const std::string& entryPath,
                                                             const Context& context, const Action* action) {
    // An action supplies only its own Exec; the icon and name put in for the field codes below
    // still come from the entry.
    const Group& keys = action ? action->keys : entry;
    auto raw = keys.raw("Exec");
    // Looks at the raw value first, because string() gives nothing both for an absent key and for
    // text that is not UTF-8, and the two are reported as different faults.
    if (!raw || trim(*raw).empty()) return ExecFault::missing;
    // Two layers of escaping come off in turn: string() removes the one of the file format,
    // splitExec the one of quoting. A file's "\\$x" in quotes thus becomes "\$x" and then the
    // argument $x.
    auto exec = keys.string("Exec");
    if (!exec) return ExecFault::unreadable;
    // Field codes are looked for outside quotes only: note which arguments were quoted.
    auto split = splitExec(*exec);
    if (!split || split->empty()) return ExecFault::unreadable;
    std::vector<std::string> out;
    for (std::size_t n = 0; n < split->size(); ++n) {
        const std::string& arg = (*split)[n];
        // Handled ahead of the character loop, as that loop makes at most one argument and a lone
        // %i makes two, or none when there is no icon.
        if (arg == "%i") {
            if (auto icon = entry.string("Icon"); icon && !icon->empty()) {
                out.push_back("--icon");
                out.push_back(*icon);
            }
            continue;
        }
        std::string expanded;
        bool keep = true;
        // Codes are replaced after the split, so a value with spaces stays in one argument: %c for
        // "My App" is a single argument. A file code within a longer argument is just cut out, so
        // "--open=%f" is kept as "--open=".
        for (std::size_t i = 0; i < arg.size(); ++i) {
            if (arg[i] != '%') {
                expanded += arg[i];
                continue;
            }
            if (i + 1 == arg.size()) return ExecFault::unreadable;
            const char code = arg[++i];
            switch (code) {
            case '%': expanded += '%'; break;
            case 'c': expanded += entry.localized("Name", context.locale).value_or(""); break;
            case 'k': expanded += entryPath; break;
            case 'f': case 'F': case 'u': case 'U':
                // No files or URLs are passed: a lone code leaves no argument.
                if (arg.size() == 2) keep = false;
                break;
            case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':
                if (arg.size() == 2) keep = false;  // deprecated: removed
                break;
            case 'i':  // inside a longer argument: the icon name alone
                expanded += entry.string("Icon").value_or("");
                break;
            default: return ExecFault::unreadable;  // an unknown code makes the entry invalid
            }
        }
        if (keep) out.push_back(std::move(expanded));
    }
    // The first argument is the program to run. An Exec of just %f ends with no arguments at all,
    // and one that starts with "" has an empty program; neither can be started.
    if (out.empty() || out.front().empty()) return ExecFault::unreadable;
    return out;
}

std::optional<std::string> genreLabel(const std::vector<std::string>& categories) {
    // The freedesktop categories, mapped to the nearest genre label of bundles.
    // A more specific category wins over a broader one: an additional category
    // with a genre of its own ("Network;Chat"), then the main categories in the
    // order listed, with AudioVideo only when neither Audio nor Video is there.
    enum Rank { additional, main, broad };
    struct Row {
        const char* category;
        const char* label;
        Rank rank;
    };
    static const Row table[] = {
        {"AudioVideo", text::translatable("エンターテインメント"), broad},
        {"Audio", text::translatable("ミュージック"), main},
        {"Video", text::translatable("ビデオ"), main},
        {"Development", text::translatable("開発"), main},
        {"Education", text::translatable("教育"), main},
        {"Game", text::translatable("ゲーム"), main},
        {"Graphics", text::translatable("グラフィック＆デザイン"), main},
        {"Network", text::translatable("ユーティリティ"), main},
        {"Office", text::translatable("仕事効率化"), main},
        {"Science", text::translatable("教育"), main},
        {"Settings", text::translatable("ユーティリティ"), main},
        {"System", text::translatable("ユーティリティ"), main},
        {"Utility", text::translatable("ユーティリティ"), main},
        {"Chat", text::translatable("ソーシャル"), additional},
        {"InstantMessaging", text::translatable("ソーシャル"), additional},
        {"IRCClient", text::translatable("ソーシャル"), additional},
        {"VideoConference", text::translatable("ソーシャル"), additional},
        {"Telephony", text::translatable("ソーシャル"), additional},
        {"Email", text::translatable("仕事効率化"), additional},
        {"News", text::translatable("ニュース"), additional},
        {"Feed", text::translatable("ニュース"), additional},
        {"Photography", text::translatable("写真"), additional},
        {"Finance", text::translatable("ファイナンス"), additional},
        {"Economy", text::translatable("ファイナンス"), additional},
        {"Dictionary", text::translatable("辞書／辞典／その他"), additional},
        {"Maps", text::translatable("旅行"), additional},
        {"MedicalSoftware", text::translatable("医療"), additional},
    };
    // A lower rank wins and the comparison is strict, so among equals the category listed first
    // stays. For "Network;Chat", Network is taken first with rank main and then gives way to Chat;
    // for "Game;Education", Game stays.
    const Row* best = nullptr;
    for (const std::string& category : categories)
        for (const Row& row : table)
            if (category == row.category && (!best || row.rank < best->rank)) best = &row;
    if (!best) return std::nullopt;
    return text::localized(best->label);
}

// Gives nothing alike for a file that cannot be read, one that does not parse and one without a
// known category. Entries that exclusionReason would leave out still get their label.
std::optional<std::string> genreLabelForEntryAt(const std::string& path) {
    auto read = files::readWhole(path, maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return std::nullopt;
    auto entry = parse(read.data);
    if (!entry) return std::nullopt;
    return genreLabel(entry->list("Categories"));
}

// The same text can appear more than once, for instance when a keyword equals the name. Absent
// values add no term.
std::vector<std::string> searchTerms(const Entry& entry, std::string_view locale) {
    std::vector<std::string> terms;
    if (auto generic = entry.localized("GenericName", locale)) terms.push_back(std::move(*generic));
    for (std::string& keyword : entry.localizedList("Keywords", locale)) terms.push_back(std::move(keyword));
    // The name as written before translation: an English name still finds a translated entry.
    if (auto name = entry.string("Name")) terms.push_back(std::move(*name));
    return terms;
}

// Expects a path without a leading slash: "kde/foo.desktop" becomes "kde-foo.desktop". The mapping
// cannot be undone, since a file named "kde-foo.desktop" at the top has the same id.
std::string desktopFileId(std::string_view relativePath) {
    std::string id(relativePath);
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

}  // namespace desktop
