/*
 * Turns start at login on and off by writing or deleting a desktop entry in the autostart folder.
 * The file is the only state: enabled() and mend() read it afresh on each call. The constructor
 * maps the given program to the command a session should start, and write() checks that path,
 * builds the entry text and replaces the file. setEnabled() and write() return an error text, so
 * an empty optional means success.
 */
#include "platform/linux/AutostartLoginItem.h"

#include <unistd.h>

#include "formats/DesktopEntry.h"
#include "formats/base/Files.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"

namespace fs = std::filesystem;

AutostartLoginItem::AutostartLoginItem(fs::path configDir, std::string program, SystemLog* log)
    : configDir_(std::move(configDir)), program_(commandFor(program)), log_(log) {}

std::string AutostartLoginItem::commandFor(const std::string& program) {
    const fs::path path(program);
    const fs::path folder = path.parent_path();
    if (path.filename() != "tilora" || folder.filename() != "tilora" || folder.parent_path().filename() != "libexec")
        return program;
    // For /usr/libexec/tilora/tilora, two steps up from the folder is /usr, which gives
    // /usr/bin/tilora. It is taken only if it is a regular file this process may execute.
    const fs::path command = folder.parent_path().parent_path() / "bin" / "tilora";
    std::error_code error;
    return fs::is_regular_file(command, error) && access(command.c_str(), X_OK) == 0 ? command.string() : program;
}

bool AutostartLoginItem::inBuildTree(const std::string& command) {
    const fs::path folder = fs::path(command).parent_path();
    std::error_code error;
    return folder.filename() == "bin" && fs::exists(folder.parent_path() / "CMakeCache.txt", error);
}

bool AutostartLoginItem::enabled() const {
    // A session starts an entry that parses and is not marked hidden.
    if (configDir_.empty()) return false;
    auto read = files::readWhole(entryFile(), desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::ok) return false;
    auto entry = desktop::parse(read.data);
    return entry && !entry->boolean("Hidden");
}

namespace {
// The string escapes of a desktop entry's values.
std::string desktopString(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}
}  // namespace

// Two layers of escaping, which a reader undoes in the opposite order. For /opt/a$b the first
// gives "/opt/a\$b" with its quotes, and the second doubles the backslash, so the file holds
// "/opt/a\\$b".
std::string AutostartLoginItem::execArgument(const std::string& argument) {
    // Exec quoting: reserved characters need double quotes, inside which
    // " ` $ and \ take a backslash; a literal % is written %%.
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    // An empty argument needs the quotes too, or it would vanish from the command line.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    if (quote) quoted += '"';
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        // A % alone does not call for quotes: a%b becomes a%%b.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (quote) quoted += '"';
    // Then the string escapes of the file itself.
    return desktopString(quoted);
}

std::string AutostartLoginItem::entryText(const std::string& program) {
    // Exec is a command line and takes the full quoting; TryExec is a bare path, where quotes or a
    // doubled % would count as part of the name.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tilora\n"
           "Comment=" + text::localized("アプリケーションランチャー") + "\n"
           "Exec=" + execArgument(program) + " --background\n"
           // A session skips the entry, rather than failing, once the program is gone.
           "TryExec=" + desktopString(program) + "\n"
           // The icon installed with the program, as its own desktop entry names it.
           "Icon=tilora\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> AutostartLoginItem::setEnabled(bool on) {
    if (configDir_.empty()) return text::localized("設定フォルダが分かりません");
    const fs::path file = entryFile();
    std::error_code ec;
    if (!on) {
        // fs::remove would delete an empty folder, so a folder is refused first. symlink_status
        // does not follow links, so a link to a folder is removed as a link.
        if (fs::is_directory(fs::symlink_status(file, ec))) return file.string() + ": " + text::localized("フォルダです");
        // remove returns false with ec clear when the file is absent, so turning the item off
        // twice succeeds.
        if (!fs::remove(file, ec) && ec) return file.string() + ": " + ec.message();
        return std::nullopt;
    }
    auto error = write();
    // An entry pointing into a build tree is still written and reported as success; the log line
    // is the only sign of it.
    if (!error && log_ && inBuildTree(program_))
        log_->log("Tilora: ログイン時の起動項目はビルドフォルダの中を指しています: " + program_);
    return error;
}

std::optional<std::string> AutostartLoginItem::write() {
    const fs::path file = entryFile();
    std::error_code ec;
    // The path must be absolute because the session that reads the entry has a working folder of
    // its own. A refused path leaves the disk untouched.
    if (program_.empty() || program_.front() != '/' || !text::isValidUtf8(program_))
        return text::localized("起動するプログラムのパスが使えません") + ": " + program_;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return file.parent_path().string() + ": " + ec.message();
    // An entry that is not ours to read is kept beside rather than replaced.
    auto read = files::readWhole(file, desktop::maxEntryBytes);
    if (read.status != files::ReadStatus::missing && !(read.status == files::ReadStatus::ok && desktop::parse(read.data)))
        files::keepAside(file);
    return files::writeAtomically(file, entryText(program_));
}

AutostartLoginItem::Mending AutostartLoginItem::mend() {
    if (configDir_.empty()) return Mending::none;
    const fs::path file = entryFile();
    auto read = files::readWhole(file, desktop::maxEntryBytes);
    // A missing entry is left missing, so mending does not turn the login item on for a user who
    // has it off.
    if (read.status != files::ReadStatus::ok) return Mending::none;
    auto entry = desktop::parse(read.data);
    if (!entry || entry->boolean("Hidden")) return Mending::none;
    // Its program: TryExec, else the first word of Exec.
    std::string program = entry->string("TryExec").value_or("");
    if (program.empty())
        if (auto exec = entry->string("Exec"))
            if (auto words = desktop::splitExec(*exec); words && !words->empty()) program = words->front();
    std::error_code ec;
    if (program.empty() || (program.front() == '/' && fs::is_regular_file(program, ec) && access(program.c_str(), X_OK) == 0))
        return Mending::none;
    if (program.front() != '/') return Mending::none;  // looked up in PATH by the session: not ours to judge
    // write() returns an error text, so !write() means it succeeded. When the entry already names
    // program_, writing it again would repeat the same path that cannot be started, so control
    // goes on to the removal.
    if (program != program_ && !write()) {
        if (log_) log_->log("Tilora: ログイン時の起動項目を書き直しました: " + program + " → " + program_);
        return Mending::rewritten;
    }
    // Also reached when write() failed, for instance because program_ is not absolute. If the
    // removal fails as well, the result is none and no line is logged.
    if (setEnabled(false)) return Mending::none;
    if (log_) log_->log("Tilora: 起動できないログイン時の起動項目を削除しました: " + program);
    return Mending::removed;
}
