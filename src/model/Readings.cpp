#include "model/Readings.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <memory>
#include <optional>
#include <sys/stat.h>

#ifdef TILORA_HAVE_MECAB
#include <mecab.h>
#endif

#include "formats/base/Text.h"

namespace readings {

namespace {

// A name is read up to this many bytes: a reading only serves prefix and
// containment tests, and a hostile entry's name may be a quarter megabyte.
constexpr std::size_t maxNameBytes = 1024;

// Whether a character of s other than ASCII passes test.
template <typename Test>
bool anyCodePoint(std::string_view s, Test test) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        if (p[i] < 0x80) {  // ASCII: neither kana nor kanji
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c >= 0 && test(c)) return true;
    }
    return false;
}

bool isKanji(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status) == USCRIPT_HAN;
}

bool isKana(UChar32 c) { return uscript_hasScript(c, USCRIPT_HIRAGANA) || uscript_hasScript(c, USCRIPT_KATAKANA); }

bool hasKanji(std::string_view s) { return anyCodePoint(s, isKanji); }

bool allKana(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0 || !isKana(c)) return false;
    }
    return n > 0;
}

// Cuts s to at most max bytes without splitting a character.
std::string_view capped(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// ICU's kana transliterators, made once: the first costs the building of
// ICU's transliterator registry (some tens of milliseconds), later ones a
// millisecond. Both are small and stay for the life of the process.
struct KanaToLatin {
    std::unique_ptr<icu::Transliterator> katakana, hiragana;
};

const KanaToLatin& kanaToLatin() {
    static const KanaToLatin instance = [] {
        KanaToLatin t;
        UErrorCode status = U_ZERO_ERROR;
        t.katakana.reset(icu::Transliterator::createInstance("Katakana-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) t.katakana.reset();
        status = U_ZERO_ERROR;
        t.hiragana.reset(icu::Transliterator::createInstance("Hiragana-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) t.hiragana.reset();
        return t;
    }();
    return instance;
}

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool isConsonant(char c) { return c >= 'a' && c <= 'z' && !isVowel(c); }

// ICU writes a small kana it cannot join with the kana before as "~" and
// its own romaji ("ヴァ" → "vu~a", "ウェ" → "u~e", "トゥ" → "to~u"). Joined
// the way they are spoken: va, we, tu, ye, kwa, fyu; a small tsu with
// nothing to double is dropped.
std::string joinSmallKana(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '~') {
            out += c;
            continue;
        }
        if (s.substr(i + 1, 3) == "tsu" && !(i + 4 < s.size() && isConsonant(s[i + 4]))) {
            i += 3;
            continue;
        }
        if (out.empty() || !isVowel(out.back())) continue;
        const char vowel = out.back();
        out.pop_back();
        const bool afterConsonant = !out.empty() && isConsonant(out.back());
        if (afterConsonant) {
            if (vowel == 'u' && (out.back() == 'k' || out.back() == 'g')) out += 'w';
        } else if (vowel == 'u') {
            out += 'w';
        } else if (vowel == 'i') {
            out += 'y';
        }
    }
    return out;
}

// Kana (with anything else left as it is) to folded romaji.
std::string romaji(std::string_view kana) {
    const KanaToLatin& t = kanaToLatin();
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(kana.data(), static_cast<int32_t>(kana.size())));
    // A transliterator costs its time even where it finds nothing: each runs only on text it has.
    bool hasKatakana = false, hasHiragana = false;
    for (int32_t i = 0; i < u.length(); ++i) {
        const char16_t c = u.charAt(i);
        hasHiragana = hasHiragana || (c >= 0x3040 && c <= 0x309F);
        hasKatakana = hasKatakana || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
                      (c >= 0xFF66 && c <= 0xFF9F);
    }
    if (hasKatakana && t.katakana) t.katakana->transliterate(u);
    if (hasHiragana && t.hiragana) t.hiragana->transliterate(u);
    std::string latin;
    u.toUTF8String(latin);
    return foldRomaji(text::foldForSearch(joinSmallKana(latin)));
}

#ifdef TILORA_HAVE_MECAB
// MeCab with a system dictionary, open for one batch of names. The user's
// MeCab configuration is not read ("-r /dev/null"): it may name any file as
// a user dictionary.
class Tagger {
public:
    explicit Tagger(const std::vector<std::string>& dictionaries) {
        for (const std::string& folder : dictionaries) {
            struct stat st {};
            if (::stat((folder + "/sys.dic").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const char* argv[] = {"mecab", "-r", "/dev/null", "-d", folder.c_str()};
            tagger_ = mecab_new(static_cast<int>(std::size(argv)), const_cast<char**>(argv));
            if (!tagger_) continue;
            if (isUtf8(mecab_dictionary_info(tagger_))) break;
            mecab_destroy(tagger_);
            tagger_ = nullptr;
        }
    }
    ~Tagger() {
        if (tagger_) mecab_destroy(tagger_);
    }
    Tagger(const Tagger&) = delete;
    Tagger& operator=(const Tagger&) = delete;

    bool ok() const { return tagger_ != nullptr; }

    // Each word's reading in katakana, or the word itself where the
    // dictionary gives none (Latin words, unknown words).
    std::string kana(std::string_view name) {
        std::string out;
        for (const mecab_node_t* node = mecab_sparse_tonode2(tagger_, name.data(), name.size()); node;
             node = node->next) {
            if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
            const std::string_view surface(node->surface, node->length);
            const std::string_view reading = field(node->feature ? node->feature : "", 7);
            out += allKana(reading) ? reading : surface;
        }
        return out;
    }

private:
    static bool isUtf8(const mecab_dictionary_info_t* info) {
        if (!info || !info->charset) return false;
        std::string charset;
        for (const char* p = info->charset; *p; ++p)
            if (*p != '-' && *p != '_') charset += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        return charset == "utf8";
    }
    // The index-th comma-separated field of an IPA dictionary feature
    // (part of speech, …, base form, reading, pronunciation).
    static std::string_view field(std::string_view feature, int index) {
        for (int i = 0; i < index; ++i) {
            const auto comma = feature.find(',');
            if (comma == std::string_view::npos) return {};
            feature.remove_prefix(comma + 1);
        }
        return feature.substr(0, feature.find(','));
    }

    mecab_t* tagger_ = nullptr;
};
#else
class Tagger {
public:
    explicit Tagger(const std::vector<std::string>&) {}
    bool ok() const { return false; }
    std::string kana(std::string_view name) { return std::string(name); }
};
#endif

}  // namespace

std::vector<std::string> defaultDictionaries() {
#ifdef __APPLE__
    return {"/opt/homebrew/lib/mecab/dic/ipadic", "/usr/local/lib/mecab/dic/ipadic"};
#else
    // Debian's mecab-ipadic-utf8.
    return {"/var/lib/mecab/dic/ipadic-utf8"};
#endif
}

namespace {

// Lends readings from previous and settles the names without kana or kanji;
// hands each record still to be read to pending.
template <typename Pending>
void settle(std::vector<AppInfo>& apps, const std::unordered_map<std::string, AppInfo>& previous, Pending pending) {
    for (AppInfo& app : apps) {
        if (app.readingBuilt) continue;
        if (auto it = previous.find(app.path);
            it != previous.end() && it->second.readingBuilt && it->second.name == app.name) {
            app.foldedReading = it->second.foldedReading;
            app.foldedKanaReading = it->second.foldedKanaReading;
            app.readingBuilt = true;
            continue;
        }
        if (!hasKanaOrKanji(app.name)) {
            app.foldedReading.clear();
            app.foldedKanaReading.clear();
            app.readingBuilt = true;
            continue;
        }
        pending(app);
    }
}

}  // namespace

std::vector<AppInfo> takePending(std::vector<AppInfo>& apps, const std::unordered_map<std::string, AppInfo>& previous) {
    std::vector<AppInfo> pending;
    settle(apps, previous, [&pending](const AppInfo& app) {
        AppInfo copy;
        copy.path = app.path;
        copy.name = app.name;
        pending.push_back(std::move(copy));
    });
    return pending;
}

void build(std::vector<AppInfo>& apps, const std::unordered_map<std::string, AppInfo>& previous,
           const std::vector<std::string>& dictionaries) {
    std::vector<AppInfo*> pending;
    bool anyKanji = false;
    settle(apps, previous, [&](AppInfo& app) {
        pending.push_back(&app);
        anyKanji = anyKanji || hasKanji(capped(app.name, maxNameBytes));
    });
    if (pending.empty()) return;
    // The dictionary is mapped only for this batch: it is tens of megabytes.
    std::optional<Tagger> tagger;
    if (anyKanji) tagger.emplace(dictionaries);
    const bool canReadKanji = tagger && tagger->ok();
    for (AppInfo* app : pending) {
        const std::string_view name = capped(app->name, maxNameBytes);
        const bool kanji = hasKanji(name);
        const std::string kana = kanji && canReadKanji ? tagger->kana(name) : std::string(name);
        app->foldedReading = romaji(kana);
        // A name of kana alone already meets a kana query as it is written.
        app->foldedKanaReading = kanji && canReadKanji ? text::foldForSearch(kana) : std::string();
        app->readingBuilt = !kanji || canReadKanji;
    }
}

std::string foldRomaji(std::string_view folded) {
    std::string out;
    out.reserve(folded.size());
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const char c = folded[i];
        // Separators: space, hyphen (the long-vowel mark typed as "-"), apostrophe, tilde.
        if (c == ' ' || c == '\t' || c == '-' || c == '\'' || c == '~') continue;
        // U+2010 to U+2015 (hyphens and dashes), U+2019 (’), U+30FB (・), U+30FC (ー).
        if (i + 2 < folded.size()) {
            const auto b0 = static_cast<unsigned char>(c), b1 = static_cast<unsigned char>(folded[i + 1]),
                       b2 = static_cast<unsigned char>(folded[i + 2]);
            if ((b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x90 && b2 <= 0x95) || b2 == 0x99)) ||
                (b0 == 0xE3 && b1 == 0x83 && (b2 == 0xBB || b2 == 0xBC))) {
                i += 2;
                continue;
            }
        }
        if (!out.empty()) {
            const char last = out.back();
            if (isVowel(c) && c == last) continue;      // aa, ii, uu, ee, oo
            if (c == 'u' && last == 'o') continue;      // ou
            if (c == 'n' && last == 'n') continue;      // nn
        }
        out += c;
    }
    return out;
}

bool hasKanaOrKanji(std::string_view s) {
    return anyCodePoint(s, [](UChar32 c) { return isKana(c) || isKanji(c); });
}

}  // namespace readings
