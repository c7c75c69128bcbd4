// The layout decoder on arbitrary bytes. A layout that decodes is saved again
// at the next change, so it must encode and decode back to the same layout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "model/LayoutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto result = decodeLayout(text);
    const auto* layout = std::get_if<SavedLayout>(&result);
    // Cutting runs of blanks as they are read accepts what the whole read does.
    auto cut = decodeLayout(text, 2);
    if (std::holds_alternative<SavedLayout>(cut) != (layout != nullptr)) {
        std::fprintf(stderr, "cutting runs of blanks changed whether the layout decodes\n");
        std::abort();
    }
    if (!layout) return 0;
    const std::set<std::string> hidden(layout->hidden.begin(), layout->hidden.end());
    auto again = decodeLayout(encodeLayout(layout->items, hidden, layout->favorites));
    const auto* back = std::get_if<SavedLayout>(&again);
    if (!back) {
        std::fprintf(stderr, "saved layout does not decode: %s\n", std::get<LayoutDecodeError>(again).message.c_str());
        std::abort();
    }
    if (back->items != layout->items || back->favorites != layout->favorites ||
        std::set<std::string>(back->hidden.begin(), back->hidden.end()) != hidden) {
        std::fprintf(stderr, "saved layout decodes different\n");
        std::abort();
    }
    return 0;
}
