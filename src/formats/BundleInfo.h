#pragma once
// A bundle's Info.plist, in its XML or binary form.
#include <optional>
#include <string>

#include "formats/PropertyList.h"

namespace bundle {

using Plist = plist::Value;

// The Info.plist dictionary of the bundle at path ("Contents/Info.plist",
// or "Info.plist" at the top of a flat bundle); nothing when it is missing,
// unreadable, malformed or not a dictionary.
std::optional<Plist> readInfoPlist(const std::string& bundlePath);
// The same for a bundle named relative to an open folder.
std::optional<Plist> readInfoPlistAt(int folderFd, const std::string& bundleName);

// The string value of key, nothing when absent or not a string.
std::optional<std::string> stringValue(const Plist& dict, const char* key);

// The image file named by CFBundleIconFile under Contents/Resources, when it exists.
std::optional<std::string> iconFile(const std::string& bundlePath);

}  // namespace bundle
