#pragma once
// Translation tables for the interface texts: gettext's .mo files, looked
// up with the Japanese text as key. Japanese is the source language, so a
// Japanese locale, C/POSIX or a language without a table shows every text
// as written in the code.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace translations {

using Table = std::unordered_map<std::string, std::string>;

// A .mo file's entries; nothing for a file that is not a whole, valid table.
std::optional<Table> parseMo(std::string_view bytes);

// The languages to try, best first, from LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG as gettext reads them: each as "ll_CC" then "ll". Empty when the
// locale is C or POSIX, and the list stops at Japanese (the source).
std::vector<std::string> languages(const std::function<const char*(const char*)>& getenv);

// The first table found for languages under localeDir
// (<dir>/<lang>/LC_MESSAGES/tilora.mo); empty when none loads. problem tells
// of a table that exists but cannot be read.
Table load(const std::filesystem::path& localeDir, const std::vector<std::string>& languages,
           std::string* problem = nullptr);

// Where the tables are for a launcher at <prefix>/libexec/tilora/tilora:
// <prefix>/share/locale (the build tree has the same layout).
std::filesystem::path localeDirFor(const std::filesystem::path& launcher);

// The table localized() looks texts up in. Set once at start, before any
// other thread runs.
void use(Table table);

// Uses the table of the user's language (from the environment) under
// localeDir; the file that exists but cannot be read, if any.
std::string useUsersTable(const std::filesystem::path& localeDir);

}  // namespace translations
