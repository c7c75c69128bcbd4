#pragma once
// The genre label of an application, from its bundle's declared category.
#include <optional>
#include <string>
#include <string_view>

// The Japanese genre label of a declared category, or nothing.
std::optional<std::string> genreLabel(std::string_view declaredCategory);
std::optional<std::string> genreLabelForBundleAt(const std::string& bundlePath);
std::optional<std::string> genreLabelForBundleAt(int folderFd, const std::string& bundleName);
