/*
 * Runs the gsettings command through the caller's CommandRunner and translates between the
 * GVariant text it prints and plain strings. Reads go through get() and then a parser; for writes,
 * quote() makes the text that set() passes on unchanged. A failed command or unreadable text comes
 * back as nothing, which callers can tell from an empty string or list. The last helpers only
 * compare accelerators and command lines and run nothing.
 */
#include "platform/linux/GSettings.h"

#include <algorithm>
#include <cctype>

namespace gvariant {

namespace {
void skipSpace(const std::string& t, std::size_t& i) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
}
// Reads one quoted string at i and leaves i just past its closing quote. After a failure i may
// have moved, so the caller has to give up on the whole text.
std::optional<std::string> parseString(const std::string& t, std::size_t& i) {
    if (i >= t.size() || (t[i] != '\'' && t[i] != '"')) return std::nullopt;
    const char quoteMark = t[i++];
    std::string out;
    while (i < t.size() && t[i] != quoteMark) {
        // The backslash is dropped and the character after it taken as it is, so an escaped quote
        // doesn't end the string.
        if (t[i] == '\\' && i + 1 < t.size()) ++i;
        out += t[i++];
    }
    if (i >= t.size()) return std::nullopt;
    ++i;
    return out;
}
}  // namespace

std::optional<std::vector<std::string>> parseStrings(const std::string& text) {
    std::size_t i = 0;
    skipSpace(text, i);
    if (text.compare(i, 3, "@as") == 0) i += 3;
    skipSpace(text, i);
    if (i >= text.size() || text[i] != '[') return std::nullopt;
    ++i;
    std::vector<std::string> values;
    skipSpace(text, i);
    // The empty array is accepted only here: the loop below wants a string after each comma, so
    // "['a',]" is refused.
    if (i < text.size() && text[i] == ']') return values;
    for (;;) {
        skipSpace(text, i);
        auto value = parseString(text, i);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
        skipSpace(text, i);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == ']') return values;
        return std::nullopt;
    }
}

std::string quote(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string quote(const std::vector<std::string>& values) {
    // Bare brackets would not say what the elements are; parseStrings() reads this typed form back
    // as an empty list.
    if (values.empty()) return "@as []";
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + quote(values[i]);
    return out + "]";
}

}  // namespace gvariant

namespace gsettings {

std::optional<std::string> get(const CommandRunner& run, const std::string& schema, const std::string& key) {
    CommandResult r = run({"gsettings", "get", schema, key});
    if (r.status != 0) return std::nullopt;
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == ' ')) r.output.pop_back();
    return r.output;
}

std::optional<std::map<std::string, std::string>> getAll(const CommandRunner& run, const std::string& schema) {
    const CommandResult r = run({"gsettings", "list-recursively", schema});
    if (r.status != 0) return std::nullopt;
    // One key a line: its schema, the key, its value.
    std::map<std::string, std::string> keys;
    std::size_t start = 0;
    while (start < r.output.size()) {
        std::size_t end = r.output.find('\n', start);
        if (end == std::string::npos) end = r.output.size();
        const std::string line = r.output.substr(start, end - start);
        start = end + 1;
        // The space is part of the comparison, so "org.a" doesn't pick up lines of "org.a.b".
        if (line.compare(0, schema.size() + 1, schema + " ") != 0) continue;
        const std::size_t keyEnd = line.find(' ', schema.size() + 1);
        if (keyEnd == std::string::npos) continue;
        // For schema "a.b" and the line "a.b key 'x y'", the key is the 3 characters from 4, and
        // the value starts at 8 with its own spaces kept.
        keys[line.substr(schema.size() + 1, keyEnd - schema.size() - 1)] = line.substr(keyEnd + 1);
    }
    return keys;
}

std::optional<std::string> stringOf(const std::string& text) {
    // Read as the one string of an array.
    auto list = gvariant::parseStrings("[" + text + "]");
    // Empty text gives a list of none and "'a', 'b'" a list of two; neither is one string.
    if (!list || list->size() != 1) return std::nullopt;
    return (*list)[0];
}

std::optional<std::string> getString(const CommandRunner& run, const std::string& schema, const std::string& key) {
    const auto text = get(run, schema, key);
    if (!text) return std::nullopt;
    return stringOf(*text);
}

std::optional<std::vector<std::string>> getStrings(const CommandRunner& run, const std::string& schema,
                                                   const std::string& key) {
    const auto text = get(run, schema, key);
    if (!text) return std::nullopt;
    return gvariant::parseStrings(*text);
}

bool set(const CommandRunner& run, const std::string& schema, const std::string& key, const std::string& value) {
    return run({"gsettings", "set", schema, key, value}).status == 0;
}

std::string relocated(const std::string& schema, const std::string& path) { return schema + ":" + path; }

bool isAltSpace(std::string accelerator) {
    // tolower() is undefined for negative values, hence the unsigned char.
    std::transform(accelerator.begin(), accelerator.end(), accelerator.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return accelerator == "<alt>space" || accelerator == "<mod1>space";
}

std::vector<std::string> withoutAltSpace(const std::vector<std::string>& accelerators) {
    std::vector<std::string> kept;
    std::copy_if(accelerators.begin(), accelerators.end(), std::back_inserter(kept),
                 [](const std::string& a) { return !isAltSpace(a); });
    return kept;
}

std::string programOf(const std::string& command) {
    // Cut at the first space before looking for a slash, so slashes in arguments don't count:
    // "/usr/bin/tilora --toggle" gives "tilora".
    std::string first = command.substr(0, command.find(' '));
    if (const auto slash = first.rfind('/'); slash != std::string::npos) first = first.substr(slash + 1);
    return first;
}

}  // namespace gsettings
