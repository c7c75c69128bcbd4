/*
 * Decodes a settings property from raw bytes into a map of typed values. parse reads the header,
 * then one record after another through a Reader, whose position is the only state carried between
 * records. Each failed read ends the parse with no result, so a caller never sees a half-read
 * property. Records with a bad name are the exception: they are read in full and then left out.
 * Settings::string looks up the finished map.
 */
#include "platform/linux/XSettings.h"

namespace xsettings {
namespace {

// The type byte at the start of each record; it decides how the record's body is read.
enum : std::uint8_t { typeInteger = 0, typeString = 1, typeColor = 2 };

// A cursor over the property that never moves past its end: every read
// checks the bytes left first and fails instead.
class Reader {
public:
    Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    std::size_t left() const { return bytes_.size() - pos_; }

    // Takes 64 bits so that a length from the wire is compared with the bytes left before it is
    // narrowed.
    bool skip(std::uint64_t n) {
        if (n > left()) return false;
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool u8(std::uint8_t& out) {
        if (left() < 1) return false;
        out = static_cast<std::uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool u16(std::uint16_t& out) {
        std::uint32_t v = 0;
        if (!number(2, v)) return false;
        out = static_cast<std::uint16_t>(v);
        return true;
    }
    bool u32(std::uint32_t& out) { return number(4, out); }
    // n bytes, then the padding to the next multiple of 4.
    bool padded(std::uint64_t n, std::string_view& out) {
        // For n = 5 the padding is 3 and the cursor moves 8; for n = 8 it is 0. The sum is made in
        // 64 bits, so a 32-bit length near its maximum cannot wrap past the check.
        const std::uint64_t pad = (4 - n % 4) % 4;
        if (n > left() || n + pad > left()) return false;
        // A view into the property, not a copy: it is valid only while the bytes given to the
        // Reader are.
        out = bytes_.substr(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n + pad);
        return true;
    }

private:
    bool number(int width, std::uint32_t& out) {
        if (left() < static_cast<std::size_t>(width)) return false;
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order: the bytes 01 02 give 0x0102
            // when big-endian and 0x0201 when little-endian.
            const auto byte = static_cast<std::uint8_t>(bytes_[pos_ + (bigEndian_ ? i : width - 1 - i)]);
            v = (v << 8) | byte;
        }
        pos_ += static_cast<std::size_t>(width);
        out = v;
        return true;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool bigEndian_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_'; }

}  // namespace

bool validName(std::string_view name) {
    // The empty test comes first because front and back need at least one character.
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    bool segmentStart = true;
    for (char c : name) {
        if (c == '/') {
            if (segmentStart) return false;  // "//"
            segmentStart = true;
            continue;
        }
        // A digit is refused only at the start of a segment: "Gtk/A2" passes, "Gtk/2A" does not.
        if (!isNameChar(c) || (segmentStart && isDigit(c))) return false;
        segmentStart = false;
    }
    return true;
}

std::optional<std::string> Settings::string(std::string_view name) const {
    // The map's std::less<> lets a string_view be looked up without building a string.
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

std::optional<Settings> parse(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.size() > maxBytes) return std::nullopt;
    // The X protocol's LSBFirst and MSBFirst.
    const auto order = static_cast<std::uint8_t>(bytes[0]);
    if (order > 1) return std::nullopt;
    Reader in(bytes, order == 1);
    Settings out;
    std::uint32_t count = 0;
    // Skips the order byte, already read above, and the three bytes after it; serial and count
    // complete the 12-byte header.
    if (!in.skip(4) || !in.u32(out.serial) || !in.u32(count)) return std::nullopt;
    // The smallest record is 16 bytes: a count the bytes cannot hold is refused
    // before any of it is read.
    if (count > maxSettings || count > in.left() / 16) return std::nullopt;

    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0, unused = 0;
        std::uint16_t nameLength = 0;
        std::string_view name;
        std::uint32_t lastChange = 0;
        if (!in.u8(type) || !in.u8(unused) || !in.u16(nameLength) || !in.padded(nameLength, name) ||
            !in.u32(lastChange))
            return std::nullopt;
        Value value;
        switch (type) {
            case typeInteger: {
                std::uint32_t v = 0;
                if (!in.u32(v)) return std::nullopt;
                // The same 32 bits read as signed: 0xFFFFFFFF becomes -1.
                value = static_cast<std::int32_t>(v);
                break;
            }
            case typeString: {
                std::uint32_t length = 0;
                std::string_view text;
                if (!in.u32(length) || !in.padded(length, text)) return std::nullopt;
                value = std::string(text);
                break;
            }
            case typeColor: {
                Color c;
                if (!in.u16(c.red) || !in.u16(c.green) || !in.u16(c.blue) || !in.u16(c.alpha)) return std::nullopt;
                value = c;
                break;
            }
            default:
                // The length of an unknown body cannot be known: nothing after it can be read.
                return std::nullopt;
        }
        // Checked only after the body has been read, so that skipping a setting leaves the cursor
        // at the next record. try_emplace leaves an existing entry alone, which keeps the first of
        // two equal names.
        if (validName(name)) out.values.try_emplace(std::string(name), std::move(value));
    }
    return out;
}

}  // namespace xsettings
