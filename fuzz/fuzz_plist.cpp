// The property-list reader as bundles' Info.plist files reach it: either
// form, told by the first bytes, and the lookups the scan makes.
#include <cstdint>

#include "PlistChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto v = plist::parse({reinterpret_cast<const char*>(data), size});
    fuzzcheck::check(v);
    if (v)
        for (const char* key : {"CFBundleExecutable", "LSApplicationCategoryType", "CFBundleIconFile"})
            if (auto s = plist::stringValue(*v, key); s && !fuzzcheck::readableText(*s))
                fuzzcheck::fail("unreadable string looked up");
    return 0;
}
