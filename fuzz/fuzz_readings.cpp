// Readings of names: any UTF-8 text without NUL (what a bundle's file name or
// a desktop entry's Name can hold) read through MeCab and ICU into romaji.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Readings.h"
#include "formats/base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (!text::isValidUtf8(name) || name.find('\0') != std::string::npos) return 0;
    std::vector<AppInfo> apps{AppInfo::make("/fuzz/a.desktop", name, "a", std::nullopt, std::nullopt)};
    readings::build(apps);
    const std::string& reading = apps.front().foldedReading;
    // A reading is text, already folded, and only names with kana or kanji have one.
    if (!text::isValidUtf8(reading)) __builtin_trap();
    if (readings::foldRomaji(reading) != reading) __builtin_trap();
    if (!reading.empty() && !readings::hasKanaOrKanji(name)) __builtin_trap();
    // The query side of the same folding.
    if (!text::isValidUtf8(readings::foldRomaji(text::foldForSearch(name)))) __builtin_trap();
    return 0;
}
