/*
 * Turns the launcher's arrangement into JSON text and back. Writing goes through Writer, which
 * appends to one string and tracks nesting in a counter. Reading lets the JSON library build a
 * tree, thinning long runs of gaps while it parses, and then small checked readers walk that tree.
 * They throw Fail at the first mismatch and decodeLayout turns it into a LayoutDecodeError, so a
 * caller gets either a whole layout or one message.
 */
#include "model/LayoutFile.h"

#include <nlohmann/json.hpp>

#include "formats/base/Text.h"

using nlohmann::json;

namespace {

void appendString(std::string& out, std::string_view raw) {
    // A byte that is not UTF-8 would make the whole file unreadable: such a
    // sequence is written as U+FFFD (the scan keeps such paths out of the
    // arrangement; this is the last guard).
    std::string mended;
    // s may come to view mended, so mended is declared outside the if and lives until the loop
    // ends.
    std::string_view s = raw;
    if (!text::isValidUtf8(raw)) s = mended = text::replacingInvalidUtf8(raw);
    out += '"';
    for (char ch : s) {
        // Unsigned, because where char is signed the bytes of a multi-byte character would be
        // negative and pass the test below 0x20.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// A value is written from the current position, so array and object indent only the lines they
// open, and they must leave depth as they found it. An entry of items is inside the top-level
// object and the array, so at depth 2 it gets four spaces; a path in a folder's apps is at depth 6
// and gets twelve.
struct Writer {
    std::string out;
    int depth = 0;

    void indent() { out.append(static_cast<std::size_t>(depth) * 2, ' '); }
    void newline() { out += '\n'; }

    template <class Range, class Fn>
    void array(const Range& range, Fn element) {
        if (std::empty(range)) {
            out += "[]";
            return;
        }
        out += "[";
        ++depth;
        bool first = true;
        for (const auto& e : range) {
            if (!first) out += ",";
            first = false;
            newline();
            indent();
            element(e);
        }
        --depth;
        newline();
        indent();
        out += "]";
    }

    // members: list of (name, writer-of-value)
    template <class Fn>
    void object(std::initializer_list<std::pair<std::string_view, Fn>> members) {
        out += "{";
        ++depth;
        bool first = true;
        for (const auto& [name, value] : members) {
            if (!first) out += ",";
            first = false;
            newline();
            indent();
            appendString(out, name);
            out += " : ";
            value();
        }
        --depth;
        newline();
        indent();
        out += "}";
    }

    // An item is an object with one member named for its kind, which holds the payload under "_0";
    // itemOf reads the same shape. F gives the lambdas one common type, which an initializer_list
    // needs.
    void item(const LaunchItem& item) {
        using F = std::function<void()>;
        switch (item.kind()) {
        case LaunchItem::Kind::app:
            object<F>({{"app", [&] { object<F>({{"_0", [&] { appendString(out, item.appPath()); }}}); }}});
            break;
        case LaunchItem::Kind::gap:
            object<F>({{"gap", [&] { object<F>({{"_0", [&] { appendString(out, item.gapId().text()); }}}); }}});
            break;
        case LaunchItem::Kind::folder: {
            const AppFolder& f = item.folderValue();
            object<F>({{"folder", [&] {
                            object<F>({{"_0", [&] {
                                            object<F>({
                                                {"id", [&] { appendString(out, f.id.text()); }},
                                                {"name", [&] { appendString(out, f.name); }},
                                                {"apps", [&] { array(f.apps, [&](const std::string& p) { appendString(out, p); }); }},
                                            });
                                        }}});
                        }}});
            break;
        }
        }
    }
};

// Carries a refusal from the readers below to decodeLayout, whose catch takes this type alone;
// hence they test a value's type before using a JSON accessor that would throw the library's own
// exception.
struct Fail {
    std::string message;
};

// The result refers into object, so it is valid only while the parsed tree lives.
const json& member(const json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) throw Fail{"missing member \"" + std::string(name) + "\" in " + where};
    return *it;
}

std::string stringOf(const json& v, const std::string& where) {
    if (!v.is_string()) throw Fail{"expected a string in " + where};
    return v.get<std::string>();
}

Uuid uuidOf(const json& v, const std::string& where) {
    auto u = Uuid::parse(stringOf(v, where));
    if (!u) throw Fail{"invalid UUID in " + where};
    return *u;
}

std::vector<std::string> stringsOf(const json& v, const std::string& where) {
    if (!v.is_array()) throw Fail{"expected an array in " + where};
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(stringOf(e, where));
    return out;
}

const json& payload(const json& caseValue, const std::string& where) {
    if (!caseValue.is_object()) throw Fail{"expected an object in " + where};
    return member(caseValue, "_0", where);
}

LaunchItem itemOf(const json& v, std::size_t index) {
    std::string where = "items[" + std::to_string(index) + "]";
    if (!v.is_object()) throw Fail{"expected an object in " + where};
    int cases = static_cast<int>(v.contains("app")) + static_cast<int>(v.contains("folder")) +
                static_cast<int>(v.contains("gap"));
    // An entry with both "app" and "gap" counts 2, one with only unknown names counts 0, and both
    // refuse the file. Passing also means the [] lookups below find their member, as a const JSON
    // object requires.
    if (cases != 1) throw Fail{"Invalid number of keys found, expected one."};
    if (v.contains("app")) return LaunchItem::app(stringOf(payload(v["app"], where), where));
    if (v.contains("gap")) return LaunchItem::gap(uuidOf(payload(v["gap"], where), where));
    const json& f = payload(v["folder"], where);
    if (!f.is_object()) throw Fail{"expected a folder object in " + where};
    AppFolder folder;
    folder.id = uuidOf(member(f, "id", where), where);
    folder.name = stringOf(member(f, "name", where), where);
    folder.apps = stringsOf(member(f, "apps", where), where);
    return LaunchItem::folder(std::move(folder));
}

}  // namespace

std::string encodeLayout(const std::vector<LaunchItem>& items, const std::set<std::string>& hidden,
                         const std::vector<std::string>& favorites) {
    Writer w;
    using F = std::function<void()>;
    auto str = [&](const std::string& s) { appendString(w.out, s); };
    // std::set orders by char, which is byte order: code-point order for UTF-8.
    w.object<F>({
        {"items", [&] { w.array(items, [&](const LaunchItem& i) { w.item(i); }); }},
        {"hidden", [&] { w.array(hidden, str); }},
        {"favorites", [&] { w.array(favorites, str); }},
    });
    return w.out;
}

namespace {
// A lone "gap" member whose value is an object with a valid UUID as "_0".
bool isWellFormedGap(const json& item) {
    // An entry with a second member or a bad UUID is no blank here, so it stays in the tree for
    // itemOf to judge.
    if (!item.is_object() || item.size() != 1) return false;
    auto it = item.find("gap");
    if (it == item.end() || !it->is_object()) return false;
    auto id = it->find("_0");
    return id != it->end() && id->is_string() && Uuid::parse(id->get_ref<const std::string&>()).has_value();
}
}  // namespace

std::variant<SavedLayout, LayoutDecodeError> decodeLayout(const std::string& text, std::size_t longestBlankRun) {
    // The entries of "items" are the objects that end at depth 2.
    std::size_t blankRun = 0;
    bool inItems = false;
    const json::parser_callback_t dropLongRuns = [&](int depth, json::parse_event_t event, json& parsed) {
        // Only keys of the top-level object arrive at depth 1, so a nested "items" does not switch
        // this.
        if (depth == 1 && event == json::parse_event_t::key) inItems = parsed == "items";
        if (depth != 2 || event != json::parse_event_t::object_end || !inItems) return true;
        // With a limit of 2, five gaps and an app give runs 1 to 5 and then 0: returning false
        // discards the last three gaps, the rest stays.
        blankRun = isWellFormedGap(parsed) ? blankRun + 1 : 0;
        return blankRun <= longestBlankRun;
    };
    // SIZE_MAX means no limit, so no callback runs. With exceptions off, a syntax error gives a
    // discarded value, tested next.
    json root = json::parse(text, longestBlankRun == SIZE_MAX ? nullptr : dropLongRuns, /*allow_exceptions=*/false);
    if (root.is_discarded()) return LayoutDecodeError{"invalid JSON"};
    try {
        if (!root.is_object()) throw Fail{"the top level is not an object"};
        SavedLayout layout;
        const json& items = member(root, "items", "the layout");
        if (!items.is_array()) throw Fail{"\"items\" is not an array"};
        layout.items.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) layout.items.push_back(itemOf(items[i], i));
        layout.hidden = stringsOf(member(root, "hidden", "the layout"), "\"hidden\"");
        // Unlike the other two members, this one may be missing or null, which leaves the list
        // empty.
        if (auto it = root.find("favorites"); it != root.end() && !it->is_null()) layout.favorites = stringsOf(*it, "\"favorites\"");
        return layout;
    } catch (const Fail& f) {
        return LayoutDecodeError{f.message};
    }
}
