// The XML property-list reader on arbitrary bytes.
#include <cstdint>

#include "PlistChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzcheck::check(plist::parseXml({reinterpret_cast<const char*>(data), size}));
    return 0;
}
