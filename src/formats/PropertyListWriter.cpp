// Writing property lists as XML.
#include <charconv>
#include <cmath>
#include <ctime>

#include "formats/PropertyList.h"

namespace plist {

namespace {
// Seconds count from the 2001 reference date and come out in UTC, with any fraction dropped.
std::string formatIsoDate(double seconds) {
    // NaN, infinities and huge values become the reference date itself, since casting a double
    // that time_t cannot hold is undefined.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e13) seconds = 0;
    // Floor rounds towards the past even before 1970, where a plain cast would round up: a sum of
    // -0.5 gives -1, so 23:59:59 and not 00:00:00.
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds + secondsFrom1970To2001));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Quotes stay as they are, which is enough for element text but not for attribute values.
void escapeXml(std::string& out, std::string_view s) {
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
}

// Appends one value at the given tab depth and ends it with a newline; containers recurse one
// level deeper and rely on that newline to start their closing tag on a fresh line.
void writeXml(std::string& out, const Value& v, int indent) {
    const std::string pad(static_cast<std::size_t>(indent), '\t');
    out += pad;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) {
                out += x ? "<true/>" : "<false/>";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += "<integer>" + std::to_string(x) + "</integer>";
            } else if constexpr (std::is_same_v<T, double>) {
                char buf[64];
                // Gives the shortest digits that read back as the same double, whatever the
                // locale; no terminator is written, so r.ptr marks the end.
                auto r = std::to_chars(buf, buf + sizeof buf, x);
                out += "<real>" + std::string(buf, r.ptr) + "</real>";
            } else if constexpr (std::is_same_v<T, std::string>) {
                out += "<string>";
                escapeXml(out, x);
                out += "</string>";
            } else if constexpr (std::is_same_v<T, Date>) {
                out += "<date>" + formatIsoDate(x.seconds) + "</date>";
            } else if constexpr (std::is_same_v<T, Data>) {
                static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
                out += "<data>";
                std::size_t i = 0;
                // Unsigned bytes keep values from 0x80 up from sign-extending in the shifts below.
                const auto* b = reinterpret_cast<const unsigned char*>(x.bytes.data());
                // Adding to i rather than subtracting from the size avoids wraparound when there
                // are fewer than two bytes.
                for (; i + 2 < x.bytes.size(); i += 3) {
                    const unsigned n = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
                    for (int k = 18; k >= 0; k -= 6) out += alphabet[(n >> k) & 63];
                }
                // One or two bytes are left over, padded to four characters: "M" gives "TQ==",
                // "Ma" gives "TWE=".
                if (i < x.bytes.size()) {
                    unsigned n = b[i] << 16;
                    if (i + 1 < x.bytes.size()) n |= b[i + 1] << 8;
                    out += alphabet[(n >> 18) & 63];
                    out += alphabet[(n >> 12) & 63];
                    out += i + 1 < x.bytes.size() ? alphabet[(n >> 6) & 63] : '=';
                    out += '=';
                }
                out += "</data>";
            } else if constexpr (std::is_same_v<T, Array>) {
                out += "<array>\n";
                for (const Value& e : x) writeXml(out, e, indent + 1);
                out += pad + "</array>";
            } else {
                // Takes every type not matched above, so a new alternative in Value needs its own
                // branch before this one.
                out += "<dict>\n";
                for (const auto& [k, e] : x) {
                    out += pad + "\t<key>";
                    escapeXml(out, k);
                    out += "</key>\n";
                    writeXml(out, e, indent + 1);
                }
                out += pad + "</dict>";
            }
        },
        v.v);
    out += "\n";
}

}  // namespace

std::string toXml(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // Depth 0 puts the root value level with the plist tag.
    writeXml(out, value, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace plist
