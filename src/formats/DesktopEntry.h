#pragma once
// Desktop entries: the applications a Linux desktop lists, as .desktop files
// in the "applications" folders of its data folders. Parsing, the rules that
// leave an entry out, the name in the user's language, the genre, and the
// command line its Exec key describes.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace desktop {

// Entry files larger than this are not desktop entries.
inline constexpr std::size_t maxEntryBytes = 256 * 1024;

// A file that is a desktop entry, by its name: one ending in ".desktop".
inline bool isEntryFile(const std::string& name) { return name.ends_with(".desktop"); }

// The keys of one group of an entry file, values as written (escapes kept),
// viewed in the file's text, which the group shares. A value that is not
// valid UTF-8 reads as absent.
struct Group {
    std::shared_ptr<const std::string> text;
    std::vector<std::pair<std::string_view, std::string_view>> fields;  // first occurrence of each key

    // The value as written; nothing when absent.
    std::optional<std::string_view> raw(std::string_view key) const;
    bool has(std::string_view key) const { return raw(key).has_value(); }

    // A string value with its escapes (\s \n \t \r \\) decoded.
    std::optional<std::string> string(std::string_view key) const;
    // A localestring: the best match for locale (lang_COUNTRY@MODIFIER), else the plain key.
    std::optional<std::string> localized(std::string_view key, std::string_view locale) const;
    bool boolean(std::string_view key) const;  // "true" only
    // A list of strings separated by ';' (an escaped "\;" stays in its item).
    std::vector<std::string> list(std::string_view key) const;
    // A localestring list: the list of the best key for locale, as localized() picks it.
    std::vector<std::string> localizedList(std::string_view key, std::string_view locale) const;

private:
    // The key localized() reads for locale: the best localized key present, else key itself.
    std::string localizedKey(std::string_view key, std::string_view locale) const;
};

// Actions an entry keeps at most; later ones in its Actions= list are left out.
inline constexpr std::size_t maxActions = 32;

// One of the entry's own ways to start it ("New Window"): a [Desktop Action
// ID] group named in the entry's Actions= list. Its Name, Icon and Exec are
// read like the entry's.
struct Action {
    std::string id;
    Group keys;
};

// The [Desktop Entry] group, and the actions its Actions= list names whose
// group is in the file, in the list's order, each once.
struct Entry : Group {
    std::vector<Action> actions;
    const Action* action(std::string_view id) const;
};

// What an entry says about itself besides its shown name: its generic name
// and keywords in the user's language, and its untranslated name. For search.
std::vector<std::string> searchTerms(const Entry& entry, std::string_view locale);

// The [Desktop Entry] group of a file and its actions; nothing when the file
// holds a NUL, has no such group as its first group, or a line of that group
// is neither a comment, a blank nor "key=value". An action group with such a
// line is left out; other later groups are not read.
std::optional<Entry> parse(std::string_view bytes);

// What decides whether an entry is shown and how it is named.
struct Context {
    std::vector<std::string> currentDesktops;  // XDG_CURRENT_DESKTOP, split at ':'
    std::string locale;                        // LC_ALL, else LC_MESSAGES, else LANG (encoding removed)
    std::vector<std::string> path;             // PATH folders, for TryExec and Exec
    static Context fromEnvironment();
};

// Why an entry is left out, or nothing when it is shown.
std::optional<std::string> exclusionReason(const Entry& entry, const Context& context);

// The Exec value split into arguments by the freedesktop Desktop Entry
// quoting rules; nothing when its quoting is broken.
std::optional<std::vector<std::string>> splitExec(std::string_view exec);

// Why an entry gives no command: it has no Exec (or an empty one), or its
// Exec cannot be read (not UTF-8, broken quoting, an unknown field code, no
// program left once the field codes are dropped).
enum class ExecFault { missing, unreadable };

// The command to run: Exec split, field codes expanded (%i %c %k) or
// dropped (%f %F %u %U and the deprecated ones), "%%" as "%". The Exec of
// action when one is given; the field codes still name the entry's own Icon
// and Name.
std::variant<std::vector<std::string>, ExecFault> commandLine(const Entry& entry, const std::string& entryPath,
                                                             const Context& context, const Action* action = nullptr);

// The genre label of the first listed category that has one.
std::optional<std::string> genreLabel(const std::vector<std::string>& categories);
// The genre of the entry file at path (for a new folder's name).
std::optional<std::string> genreLabelForEntryAt(const std::string& path);

// Where an executable named in TryExec or Exec is: itself when it is an
// absolute path, else the first PATH folder holding an executable file of
// that name. A relative path with a slash is never found: it would name a
// different file in each working folder.
std::optional<std::string> findExecutable(const std::string& name, const std::vector<std::string>& path);

// The desktop-file ID of a file found at relativePath under an applications
// folder: "sub/foo.desktop" → "sub-foo.desktop".
std::string desktopFileId(std::string_view relativePath);

}  // namespace desktop
