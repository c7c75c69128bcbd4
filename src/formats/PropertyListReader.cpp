// Reading property lists, XML and binary, within fixed bounds: nothing a
// damaged or hostile file holds may stop the program.
#include "formats/PropertyList.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace plist {

namespace {

// ---- text helpers shared by both forms ----

// True for well-formed UTF-8 without NUL, overlong forms or surrogates.
bool isReadableUtf8(std::string_view s) {
    std::size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    while (i < s.size()) {
        const unsigned c = p[i];
        // NUL is valid UTF-8 but is refused here, since such strings are left out of the result.
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        unsigned cp;
        // The lead byte tells how many continuation bytes follow (n) and gives the top bits of the
        // code point.
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
        else return false;
        for (int k = 1; k <= n; ++k) {
            // The input ends inside a sequence; this test also keeps the next read within bounds.
            if (i + static_cast<std::size_t>(k) >= s.size()) return false;
            const unsigned cc = p[i + static_cast<std::size_t>(k)];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Each length must be needed for its value. C0 AF decodes to 0x2F, which fits in one byte,
        // so it is refused as overlong; ED A0 80 decodes to the surrogate 0xD800.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// The caller must rule out surrogates and values above 0x10FFFF; nothing is checked here. 0x3042
// takes the three-byte branch and becomes E3 81 82.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. 2001-01-01 becomes year 2000 with era 5, yoe 0 and doy 306, giving 5 *
    // 146097 + 306 - 719468 = 11323 days, and 11323 * 86400 is 978307200.
    y -= m <= 2;
    // Integer division rounds towards zero; the shift by 399 makes it round down for negative
    // years, so yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // is month 1 and gives 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, 719468 the number from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// "2001-01-01T00:00:00Z" → seconds since 2001.
std::optional<double> parseIsoDate(std::string_view s) {
    int y, mo, d, h, mi, se;
    // The size is tested first, which makes the fixed positions after it readable.
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
        return std::nullopt;
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        // The whole field must be consumed; from_chars alone would accept "1x" as 1.
        auto r = std::from_chars(s.data() + at, s.data() + at + len, out);
        return r.ec == std::errc() && r.ptr == s.data() + at + len;
    };
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, se))
        return std::nullopt;
    // A second of 60, as in a leap second, is accepted and counts as the first second of the next
    // minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
    const long long days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return static_cast<double>(days) * 86400.0 + h * 3600.0 + mi * 60.0 + se - secondsFrom1970To2001;
}


// Collects six bits per character and emits a byte once eight are waiting. "TQ==" gives 19 and 16,
// twelve bits in all: the upper eight are 0x4D, "M", and the four left over are discarded.
// Whitespace is skipped anywhere, because the data in property lists is often wrapped and
// indented.
std::optional<std::string> decodeBase64(std::string_view s) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    bool padding = false;
    for (char ch : s) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') {
            padding = true;
            continue;
        } else if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
        else return std::nullopt;
        // Once a '=' has been seen, only more '=' or whitespace may follow.
        if (padding) return std::nullopt;
        // Bits already emitted are not cleared. They move up and out of the unsigned value, and
        // the mask on output hides the rest.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// ---- XML form ----

class XmlParser {
public:
    // Only a view is kept, so the input must stay alive while the parser runs. The resulting
    // values own their text.
    explicit XmlParser(std::string_view s) : s_(s) {}

    // Accepts a value inside a plist element or a bare one. Exactly one value is read; any further
    // element or text after it refuses the document.
    std::optional<Value> document() {
        if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
        skipMisc();
        bool wrapped = false;
        if (peekTag("plist")) {
            Tag t;
            if (!readTag(t) || t.closing) return std::nullopt;
            wrapped = true;
            if (t.selfClosing) return std::nullopt;  // an empty plist holds no value
            skipMisc();
        }
        auto v = value(0);
        // At the top there is no container to leave a value out of, so an unreadable one gives
        // nothing, just like a malformed document.
        if (!v) return std::nullopt;
        skipMisc();
        if (wrapped) {
            Tag t;
            if (!readTag(t) || !t.closing || t.name != "plist") return std::nullopt;
            skipMisc();
        }
        if (pos_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool selfClosing = false;
    };

    // One count runs for the whole document. Values that are later left out use it up as well, but
    // dictionary keys do not.
    bool budget() { return ++count_ <= maxValues; }

    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    // Whitespace, comments, processing instructions and the document type.
    void skipMisc() {
        // These parts may follow each other in any number and order, so the loop runs until none
        // of them matches.
        for (;;) {
            skipSpace();
            if (s_.substr(pos_).starts_with("<!--")) {
                auto end = s_.find("-->", pos_ + 4);
                // One past the size marks a comment without an end; the test below turns it back
                // into a valid position, since substr() would throw beyond the size.
                pos_ = end == std::string_view::npos ? s_.size() + 1 : end + 3;
                if (pos_ > s_.size()) {
                    pos_ = s_.size();
                    bad_ = true;
                    return;
                }
            } else if (s_.substr(pos_).starts_with("<?") || s_.substr(pos_).starts_with("<!DOCTYPE")) {
                // The search stops at the first '>'; quotes and brackets inside a document type
                // are not interpreted.
                auto end = s_.find('>', pos_);
                if (end == std::string_view::npos) {
                    pos_ = s_.size();
                    bad_ = true;
                    return;
                }
                pos_ = end + 1;
            } else {
                return;
            }
        }
    }

    // Tests the beginning of the name only and leaves the position alone, so attributes may
    // follow.
    bool peekTag(std::string_view name) const {
        return s_.substr(pos_).starts_with("<") && s_.substr(pos_ + 1).starts_with(name);
    }

    // Reads "<name attrs>", "</name>" or "<name/>".
    bool readTag(Tag& t) {
        // skipMisc() has no return value, so its failure arrives here through bad_ and makes every
        // later tag read fail. The position moves only when a tag was read in full.
        if (bad_ || pos_ >= s_.size() || s_[pos_] != '<') return false;
        std::size_t i = pos_ + 1;
        if (i < s_.size() && s_[i] == '/') {
            // The flag is set but not cleared, so callers must pass a fresh Tag.
            t.closing = true;
            ++i;
        }
        const std::size_t nameStart = i;
        while (i < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i])) || s_[i] == '_' || s_[i] == '-' || s_[i] == ':'))
            ++i;
        if (i == nameStart) return false;
        t.name = s_.substr(nameStart, i - nameStart);
        // Attributes are skipped, quotes respected.
        char quote = 0;
        // A '>' inside a quoted attribute value does not end the tag.
        for (; i < s_.size(); ++i) {
            const char c = s_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // The slash must stand directly before the '>': "<true/>" and "<true />" both
                // close themselves. A tag that is closing and self-closing at once is refused
                // below.
                t.selfClosing = i > nameStart && s_[i - 1] == '/';
                if (t.closing && t.selfClosing) return false;
                pos_ = i + 1;
                return true;
            } else if (c == '<') {
                return false;
            }
        }
        return false;
    }

    // Character data up to the closing tag of name, entities and CDATA decoded.
    std::optional<std::string> text(std::string_view name) {
        // The opening tag has been read already, and the closing one is consumed here. Any other
        // element inside, or the end of the input, makes the document malformed.
        std::string out;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '<') {
                if (s_.substr(pos_).starts_with("<![CDATA[")) {
                    auto end = s_.find("]]>", pos_ + 9);
                    if (end == std::string_view::npos) return std::nullopt;
                    // CDATA is taken as it stands: an "&amp;" in it remains five characters.
                    out.append(s_.substr(pos_ + 9, end - pos_ - 9));
                    pos_ = end + 3;
                    continue;
                }
                if (s_.substr(pos_).starts_with("<!--")) {
                    auto end = s_.find("-->", pos_ + 4);
                    if (end == std::string_view::npos) return std::nullopt;
                    // A comment leaves no trace, so "a<!--x-->b" reads as "ab".
                    pos_ = end + 3;
                    continue;
                }
                Tag t;
                if (!readTag(t) || !t.closing || t.name != name) return std::nullopt;
                return out;
            }
            if (c == '&') {
                auto end = s_.find(';', pos_);
                // The longest useful reference, "&#x10FFFF;", has its ';' nine characters after
                // the '&'. The limit keeps a stray '&' from pairing with some distant ';'.
                if (end == std::string_view::npos || end - pos_ > 12) return std::nullopt;
                const std::string_view entity = s_.substr(pos_ + 1, end - pos_ - 1);
                // Only the five predefined names are known; any other name refuses the document.
                if (entity == "lt") out += '<';
                else if (entity == "gt") out += '>';
                else if (entity == "amp") out += '&';
                else if (entity == "quot") out += '"';
                else if (entity == "apos") out += '\'';
                else if (entity.starts_with('#')) {
                    unsigned long cp = 0;
                    const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
                    const char* first = entity.data() + (hex ? 2 : 1);
                    const char* last = entity.data() + entity.size();
                    auto r = std::from_chars(first, last, cp, hex ? 16 : 10);
                    // All digits must be consumed, and an empty number such as "&#;" or "&#x;" is
                    // refused.
                    if (r.ec != std::errc() || r.ptr != last || first == last) return std::nullopt;
                    // A character reference to NUL or a surrogate cannot be a character.
                    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) invalidText_ = true;
                    else appendUtf8(out, static_cast<char32_t>(cp));
                } else {
                    return std::nullopt;
                }
                pos_ = end + 1;
                continue;
            }
            out += c;
            ++pos_;
        }
        return std::nullopt;
    }

    // A value that parsed but cannot be kept (unreadable text) is reported
    // through dropped; a malformed document through nothing.
    std::optional<Value> value(int depth) {
        bool dropped = false;
        // For the top value, where it makes no difference whether it was left out or malformed.
        return value(depth, dropped);
    }

    // There are three outcomes: a value; nothing with dropped set, when the element was well
    // formed and has been read past, so the container carries on without it; nothing with dropped
    // clear, when the whole document is refused.
    std::optional<Value> value(int depth, bool& dropped) {
        dropped = false;
        if (depth > maxDepth || !budget()) return std::nullopt;
        Tag t;
        if (!readTag(t) || t.closing) return std::nullopt;
        const std::string_view n = t.name;
        if (n == "true" || n == "false") {
            // "<true></true>" is accepted like "<true/>", with nothing but whitespace between the
            // tags.
            if (!t.selfClosing) {
                Tag end;
                skipSpace();
                if (!readTag(end) || !end.closing || end.name != n) return std::nullopt;
            }
            return Value{n == "true"};
        }
        if (n == "dict") {
            Dict d;
            if (t.selfClosing) return Value{std::move(d)};
            for (;;) {
                skipMisc();
                Tag k;
                // Remembers where the tag begins: it is read once to tell a key from the closing
                // tag, then read again as a key.
                const std::size_t at = pos_;
                if (!readTag(k)) return std::nullopt;
                if (k.closing) {
                    if (k.name != "dict") return std::nullopt;
                    return Value{std::move(d)};
                }
                if (k.name != "key") return std::nullopt;
                pos_ = at;
                std::optional<std::string> key;
                bool keyDropped = false;
                {
                    Tag kt;
                    readTag(kt);
                    // "<key/>" is the empty string, which is a valid key.
                    if (kt.selfClosing) key = std::string();
                    else {
                        // text() only sets this flag, so it must be cleared before each call and
                        // read before the next value is parsed, which uses it too.
                        invalidText_ = false;
                        key = text("key");
                        if (!key) return std::nullopt;
                        keyDropped = invalidText_ || !isReadableUtf8(*key);
                    }
                }
                skipMisc();
                bool valueDropped = false;
                // The value is parsed even when its key is unreadable: the position has to move
                // past it, and a malformed value still refuses the document.
                auto v = value(depth + 1, valueDropped);
                if (!v && !valueDropped) return std::nullopt;
                // The last of several equal keys wins. The pair is left out when either half is
                // unreadable.
                if (v && !keyDropped) d.insert_or_assign(std::move(*key), std::move(*v));
            }
        }
        if (n == "array") {
            Array a;
            if (t.selfClosing) return Value{std::move(a)};
            for (;;) {
                skipMisc();
                const std::size_t at = pos_;
                Tag e;
                if (!readTag(e)) return std::nullopt;
                if (e.closing) {
                    if (e.name != "array") return std::nullopt;
                    return Value{std::move(a)};
                }
                // value() reads the opening tag itself, so the position goes back to it.
                pos_ = at;
                bool elementDropped = false;
                auto v = value(depth + 1, elementDropped);
                if (!v && !elementDropped) return std::nullopt;
                // An element left out does not hold its place: those after it move up by one.
                if (v) a.push_back(std::move(*v));
            }
        }
        if (n != "string" && n != "integer" && n != "real" && n != "date" && n != "data") return std::nullopt;
        std::string body;
        invalidText_ = false;
        // A self-closing element has an empty body. That makes an empty string or empty data, but
        // no number and no date, so "<integer/>" is left out.
        if (!t.selfClosing) {
            auto b = text(n);
            if (!b) return std::nullopt;
            body = std::move(*b);
        }
        if (n == "string") {
            if (invalidText_ || !isReadableUtf8(body)) {
                dropped = true;
                return std::nullopt;
            }
            return Value{std::move(body)};
        }
        // The other kinds: unreadable content leaves the value out.
        auto trimmed = std::string_view(body);
        while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
        while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
        std::optional<Value> out;
        if (n == "integer") {
            std::int64_t i = 0;
            const bool hex = trimmed.starts_with("0x") || trimmed.starts_with("0X");
            const char* first = trimmed.data() + (hex ? 2 : 0);
            const char* last = trimmed.data() + trimmed.size();
            // The signed reading comes first; only what it cannot take goes to the unsigned one
            // below.
            auto r = std::from_chars(first, last, i, hex ? 16 : 10);
            if (r.ec == std::errc() && r.ptr == last && first != last) out = Value{i};
            else {
                // Unsigned values above the signed range keep their bits, as the binary form does.
                std::uint64_t u = 0;
                // 18446744073709551615 is read here with all 64 bits set and stored as -1.
                auto ru = std::from_chars(first, last, u, hex ? 16 : 10);
                if (ru.ec == std::errc() && ru.ptr == last && first != last) out = Value{static_cast<std::int64_t>(u)};
            }
        } else if (n == "real") {
            double d = 0;
            // from_chars ignores the locale, so the decimal point is '.' under every language
            // setting. It also accepts "inf" and "nan".
            auto r = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), d);
            if (r.ec == std::errc() && r.ptr == trimmed.data() + trimmed.size() && !trimmed.empty()) out = Value{d};
        } else if (n == "date") {
            if (auto secs = parseIsoDate(trimmed)) out = Value{Date{*secs}};
        } else if (n == "data") {
            // Takes the untrimmed body, because the decoder skips whitespace itself.
            if (auto bytes = decodeBase64(body)) out = Value{Data{std::move(*bytes)}};
        }
        // The tags were sound and only the content was not, so the container goes on without this
        // value.
        if (!out) dropped = true;
        return out;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    // Values begun so far, compared with maxValues by budget().
    std::size_t count_ = 0;
    // Set when a comment, processing instruction or document type has no end.
    bool bad_ = false;
    // Set by text() for a character reference that names no character; the text is still read to
    // its end.
    bool invalidText_ = false;
};

// ---- binary form ----

class BinaryParser {
public:
    explicit BinaryParser(std::string_view s) : s_(s) {}

    // The last 32 bytes, the trailer, describe the rest: the width of offsets and references, the
    // number of objects, the top object and the place of the offset table. All of it is checked
    // here once, and the later reads rely on it.
    std::optional<Value> document() {
        // Eight header bytes and 32 trailer bytes are the least there can be; with them the fixed
        // trailer positions are readable.
        if (s_.size() < 8 + 32 || !s_.starts_with("bplist00")) return std::nullopt;
        const std::size_t t = s_.size() - 32;
        offsetSize_ = static_cast<unsigned char>(s_[t + 6]);
        refSize_ = static_cast<unsigned char>(s_[t + 7]);
        const std::uint64_t count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        // Widths above 8 would not fit the 64-bit result of be().
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return std::nullopt;
        if (count == 0 || top >= count || count > maxValues) return std::nullopt;
        // The offset table lies between the header and the trailer, whole.
        if (table < 8 || table > t || count > (t - table) / offsetSize_) return std::nullopt;
        // From here on the table slot of every reference below count_ lies within the input.
        table_ = static_cast<std::size_t>(table);
        count_ = static_cast<std::size_t>(count);
        onPath_.assign(count_, false);
        bool dropped = false;
        auto v = object(static_cast<std::size_t>(top), 0, dropped);
        return v;
    }

private:
    // Big-endian, so the bytes 01 02 give 258. No bounds are checked: the caller must know that at
    // + n lies within the input.
    std::uint64_t be(std::size_t at, std::size_t n) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s_[at + i]);
        return v;
    }

    // Where object ref starts; nothing when the table points outside the objects.
    std::optional<std::size_t> offsetOf(std::size_t ref) const {
        // The reference must be below count_, which object() tests before it calls.
        const std::uint64_t off = be(table_ + ref * offsetSize_, offsetSize_);
        // Objects begin after the 8-byte header and before the table, so the marker byte can be
        // read without a further test.
        if (off < 8 || off >= table_) return std::nullopt;
        return static_cast<std::size_t>(off);
    }

    // The element count after a marker: its low nibble, or an integer object after it.
    std::optional<std::size_t> countAt(std::size_t& at, unsigned low) const {
        // Counts up to 14 fit the marker. The bytes 5F 10 14 mean text whose count follows: 0x10
        // announces a one-byte integer, 0x14 is 20, and the position moves on to the first
        // character.
        if (low != 0xF) return low;
        if (at >= table_) return std::nullopt;
        const unsigned m = static_cast<unsigned char>(s_[at]);
        if ((m & 0xF0) != 0x10) return std::nullopt;
        const std::size_t n = std::size_t{1} << (m & 0x0F);
        // The shift can give up to 32768 bytes; only 1, 2, 4 and 8 are accepted, and the integer
        // must end before the table.
        if (n > 8 || at + 1 + n > table_) return std::nullopt;
        const std::uint64_t c = be(at + 1, n);
        at += 1 + n;
        if (c > table_) return std::nullopt;  // no count can exceed the bytes there are
        return static_cast<std::size_t>(c);
    }

    // Uses dropped as the XML parser's value() does: set, the object is merely left out; clear,
    // the file is malformed.
    std::optional<Value> object(std::size_t ref, int depth, bool& dropped) {
        dropped = false;
        // Every visit counts, not every object, so an array referenced ten times costs ten times
        // its contents. This bounds small files whose nested shared arrays would unfold into a
        // huge tree.
        if (ref >= count_ || depth > maxDepth || ++produced_ > maxValues) return std::nullopt;
        auto start = offsetOf(ref);
        if (!start) return std::nullopt;
        std::size_t at = *start;
        const unsigned marker = static_cast<unsigned char>(s_[at++]);
        const unsigned high = marker >> 4, low = marker & 0x0F;
        switch (high) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) return Value{marker == 0x09};
            dropped = true;  // null and fill carry no value
            return std::nullopt;
        case 0x1: {
            const std::size_t n = std::size_t{1} << low;
            // Objects are bounded by the start of the table, not by the end of the file, here and
            // in the cases below.
            if (n > 16 || at + n > table_) return std::nullopt;
            // 16-byte integers: the low 8 bytes hold the value.
            // 1, 2 and 4 bytes are unsigned; 8 bytes signed; either way the bits are kept.
            const std::uint64_t raw = n == 16 ? be(at + 8, 8) : be(at, n);
            return Value{static_cast<std::int64_t>(raw)};
        }
        case 0x2: {
            const std::size_t n = std::size_t{1} << low;
            if ((n != 4 && n != 8) || at + n > table_) return std::nullopt;
            // The bytes are already in numeric order; memcpy turns the bit pattern into a
            // floating-point value without breaking the aliasing rules.
            if (n == 4) {
                const std::uint32_t bits = static_cast<std::uint32_t>(be(at, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                return Value{static_cast<double>(f)};
            }
            const std::uint64_t bits = be(at, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            return Value{d};
        }
        case 0x3: {
            // Dates have this one marker and hold an 8-byte double, already counted in seconds
            // from 2001 as Date expects.
            if (marker != 0x33 || at + 8 > table_) return std::nullopt;
            const std::uint64_t bits = be(at, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            return Value{Date{d}};
        }
        case 0x4: {
            auto n = countAt(at, low);
            // The position is never beyond the table here, so the subtraction cannot wrap. The
            // length is tested before it is charged to the output budget.
            if (!n || *n > table_ - at || !spend(*n)) return std::nullopt;
            return Value{Data{std::string(s_.substr(at, *n))}};
        }
        case 0x5: {
            auto n = countAt(at, low);
            if (!n || *n > table_ - at || !spend(*n)) return std::nullopt;
            const std::string_view ascii = s_.substr(at, *n);
            // A byte outside ASCII spoils only this string, not the file: its container goes on
            // without it.
            for (char c : ascii)
                if (c == 0 || static_cast<unsigned char>(c) >= 0x80) {
                    dropped = true;
                    return std::nullopt;
                }
            return Value{std::string(ascii)};
        }
        case 0x6: {
            auto n = countAt(at, low);
            // The count is in 16-bit units, hence the division by two. Three bytes are the most
            // that one unit can need in UTF-8; a surrogate pair needs four for two units.
            if (!n || *n > (table_ - at) / 2 || !spend(*n * 3)) return std::nullopt;
            std::string out;
            for (std::size_t i = 0; i < *n; ++i) {
                char32_t u = static_cast<char32_t>(be(at + 2 * i, 2));
                // A high surrogate joins with the low one after it: D83D DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600, and the extra step skips the second unit.
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < *n) {
                    const char32_t lo = static_cast<char32_t>(be(at + 2 * (i + 1), 2));
                    if (lo >= 0xDC00 && lo <= 0xDFFF) {
                        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                        ++i;
                    }
                }
                // Whatever is still a surrogate here had no partner.
                if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) {
                    dropped = true;
                    return std::nullopt;
                }
                appendUtf8(out, u);
            }
            return Value{std::move(out)};
        }
        case 0xA:
        case 0xD: {
            auto n = countAt(at, low);
            // A dictionary stores a key and a value reference per pair. Dividing the space left,
            // instead of multiplying the count, avoids overflow.
            const std::size_t refs = high == 0xD ? 2 : 1;
            if (!n || *n > (table_ - at) / refSize_ / refs) return std::nullopt;
            // A container that contains itself has no finite value.
            if (onPath_[ref]) return std::nullopt;
            // Marks only the containers being read at this moment, so the same array may still
            // appear twice side by side. The loops end through ok and do not return, because the
            // mark has to be removed below.
            onPath_[ref] = true;
            std::optional<Value> result;
            if (high == 0xA) {
                Array a;
                bool ok = true;
                for (std::size_t i = 0; i < *n && ok; ++i) {
                    // Tells an element that is merely left out (d set, the loop goes on) from a
                    // malformed one (d clear, the array fails).
                    bool d = false;
                    auto v = object(static_cast<std::size_t>(be(at + i * refSize_, refSize_)), depth + 1, d);
                    if (v) a.push_back(std::move(*v));
                    else ok = d;
                }
                if (ok) result = Value{std::move(a)};
            } else {
                Dict dict;
                bool ok = true;
                for (std::size_t i = 0; i < *n && ok; ++i) {
                    bool kd = false, vd = false;
                    auto k = object(static_cast<std::size_t>(be(at + i * refSize_, refSize_)), depth + 1, kd);
                    // All key references come first, then all values: with two pairs and one-byte
                    // references, the first key is at offset 0 and its value at offset 2.
                    auto v = object(static_cast<std::size_t>(be(at + (*n + i) * refSize_, refSize_)), depth + 1, vd);
                    // Both halves are read before either is judged, so a malformed value refuses
                    // the file even when its key is left out. As in the XML form, the last of
                    // equal keys wins.
                    if ((!k && !kd) || (!v && !vd)) ok = false;
                    else if (k && v && k->string()) dict.insert_or_assign(*k->string(), std::move(*v));
                    else if (k && !k->string()) ok = false;  // keys are strings
                }
                if (ok) result = Value{std::move(dict)};
            }
            onPath_[ref] = false;
            return result;
        }
        case 0x8:  // UIDs belong to archives, not to these files
            dropped = true;
            return std::nullopt;
        default: return std::nullopt;
        }
    }

    // Objects may be shared: one long string referenced a million times must
    // not become a million copies.
    bool spend(std::size_t bytes) {
        // spent_ never exceeds the limit, so this subtraction cannot wrap, while adding bytes
        // first might.
        if (bytes > maxOutputBytes - spent_) return false;
        spent_ += bytes;
        return true;
    }
    // Shared by all strings and data of one parse.
    static constexpr std::size_t maxOutputBytes = 64 * 1024 * 1024;

    std::string_view s_;
    // produced_ counts the visits to objects and spent_ the bytes charged for text and data;
    // neither is reset, so a parser serves one document.
    std::size_t table_ = 0, count_ = 0, produced_ = 0, spent_ = 0;
    unsigned offsetSize_ = 0, refSize_ = 0;
    // One flag per object: set while that container is being read.
    std::vector<bool> onPath_;
};

}  // namespace

// A new parser for each call starts with fresh limits and flags.
std::optional<Value> parseXml(std::string_view bytes) { return XmlParser(bytes).document(); }

std::optional<Value> parseBinary(std::string_view bytes) { return BinaryParser(bytes).document(); }

std::optional<Value> parse(std::string_view bytes) {
    // The version digits are left out of this test, so a binary list of another version is refused
    // by the binary parser instead of being tried as XML.
    if (bytes.starts_with("bplist")) return parseBinary(bytes);
    return parseXml(bytes);
}

// The pointer leads into the dictionary and is valid only while that entry exists unchanged.
const Value* lookup(const Value& dict, std::string_view key) {
    const Dict* d = dict.dict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// Returns a copy, which may outlive the dictionary.
std::optional<std::string> stringValue(const Value& dict, std::string_view key) {
    const Value* v = lookup(dict, key);
    if (!v || !v->string()) return std::nullopt;
    return *v->string();
}


}  // namespace plist
