#include "formats/base/Text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace {

icu::Collator* collator() {
    static std::unique_ptr<icu::Collator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::getDefault();
        // The C/POSIX locale maps to a code-point-order tailoring, which is
        // not what a file browser does; use the root order there.
        std::string name = locale.getName();
        if (name == "en_US_POSIX" || name == "c" || name.empty()) locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        c->setStrength(icu::Collator::SECONDARY);  // ignore case, keep accents
        c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return c;
    }();
    return instance.get();
}

icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

}  // namespace

namespace text {

int localizedStandardCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    auto r = collator()->compare(fromUtf8(a), fromUtf8(b), status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string sortKey(std::string_view s) {
    icu::UnicodeString u = fromUtf8(s);
    std::string key(64, '\0');
    int32_t n = collator()->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(n));
        n = collator()->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);  // drop the terminating zero
    return key;
}

std::string foldForSearch(std::string_view s) {
    // Plain ASCII has nothing to decompose: folding is lower-casing.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Compatibility decomposition folds full- and half-width forms together
    // and splits accented letters into base letter and mark.
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString u = fromUtf8(s);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfkd->normalize(u, status) : u;
    if (U_FAILURE(status)) decomposed = u;
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;  // accents and other marks
        // Hiragana become katakana, small ones small ones (ぁ..ゖ, ゝ, ゞ); the
        // long-vowel mark and the half-width forms (through the decomposition)
        // already are katakana.
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) c += 0x60;
        out.append(c);
    }
    out.foldCase();
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace text
