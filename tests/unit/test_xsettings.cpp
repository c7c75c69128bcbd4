// The XSETTINGS property as settings managers write it, in either byte order,
// and as a hostile client could write it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/linux/XSettings.h"

namespace {

// Writes a property by the wire format, independently of the parser.
class Property {
public:
    // The header takes 12 bytes: byte order, three of padding, serial and count. The offset of the
    // count is kept, because the number of records is known only once they have been added.
    explicit Property(bool bigEndian, std::uint32_t serial = 7, std::uint32_t count = 0) : big_(bigEndian) {
        out_ += static_cast<char>(bigEndian ? 1 : 0);
        out_.append(3, '\0');
        u32(serial);
        countAt_ = out_.size();
        u32(count);
    }
    Property& integer(const std::string& name, std::int32_t v) {
        header(0, name);
        return u32(static_cast<std::uint32_t>(v));
    }
    // The length field holds the size without padding, so "abc" is written as 3 and then takes
    // four bytes.
    Property& string(const std::string& name, const std::string& v) {
        header(1, name);
        u32(static_cast<std::uint32_t>(v.size()));
        return padded(v);
    }
    // Four channels of two bytes each fill 8 bytes, so no padding is needed after them.
    Property& color(const std::string& name, std::uint16_t r, std::uint16_t g, std::uint16_t b, std::uint16_t a) {
        header(2, name);
        return u16(r).u16(g).u16(b).u16(a);
    }
    Property& u8(std::uint8_t v) {
        out_ += static_cast<char>(v);
        return *this;
    }
    Property& u16(std::uint16_t v) { return number(v, 2); }
    Property& u32(std::uint32_t v) { return number(v, 4); }
    // The outer `% 4` turns a padding of 4 into 0: 5 bytes get 3 zeros, while 4 bytes or none get
    // nothing.
    Property& padded(const std::string& bytes) {
        out_ += bytes;
        out_.append((4 - bytes.size() % 4) % 4, '\0');
        return *this;
    }
    // With the number of records written as the header's count, unless a
    // test set its own.
    std::string bytes() const {
        // The count goes into a copy, because `withCount` also sets `fixedCount_`. Done on this
        // object, it would freeze the count, and records added after a first call to `bytes()`
        // would not be counted.
        if (fixedCount_) return out_;
        Property copy = *this;
        copy.withCount(records_);
        return copy.out_;
    }
    // Writes count into the header instead of the number of records.
    Property& withCount(std::uint32_t count) {
        fixedCount_ = true;
        for (int i = 0; i < 4; ++i) {
            // Overwrites in place, in the same byte order as `number`, so nothing after the header
            // moves.
            const int shift = 8 * (big_ ? 3 - i : i);
            out_[countAt_ + i] = static_cast<char>((count >> shift) & 0xff);
        }
        return *this;
    }

private:
    // Appends the lowest `width` bytes of `v`. For 0x0102 and width 2, big-endian shifts by 8 and
    // then 0, giving 01 02; little-endian gives 02 01.
    Property& number(std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (big_ ? width - 1 - i : i);
            out_ += static_cast<char>((v >> shift) & 0xff);
        }
        return *this;
    }
    // Starts a record: type, a zero byte, name length, padded name and a serial of 3. Only this
    // counts records, so a record built by hand from `u8` and `u16` needs `withCount`.
    void header(std::uint8_t type, const std::string& name) {
        ++records_;
        u8(type).u8(0).u16(static_cast<std::uint16_t>(name.size())).padded(name).u32(3);
    }

    bool big_;
    std::string out_;
    std::size_t countAt_ = 0;
    std::uint32_t records_ = 0;
    bool fixedCount_ = false;
};

// One property with all three value types. The bytes of the serial all differ, so reading it in
// the wrong order would give 0x04030201. The negative integer, 0xFFFE8000 on the wire, shows
// whether the sign survives.
Property typical(bool big) {
    Property p(big, 0x01020304);
    p.string("Net/IconThemeName", "Papirus-Dark")
        .integer("Xft/DPI", -98304)
        .color("Gtk/Color", 0x1111, 0x2222, 0x3333, 0xffff)
        .string("Gtk/FontName", "Noto Sans 10");
    return p;
}

}  // namespace

TEST(XSettings, ReadsEachTypeInBothByteOrders) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MSBFirst" : "LSBFirst");
        const auto s = xsettings::parse(typical(big).bytes());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->serial, 0x01020304u);
        ASSERT_EQ(s->values.size(), 4u);
        EXPECT_EQ(s->string(xsettings::iconThemeKey), "Papirus-Dark");
        EXPECT_EQ(s->string("Gtk/FontName"), "Noto Sans 10");
        // `std::get` throws if the value is held as another type, so this checks the type as well
        // as the number.
        EXPECT_EQ(std::get<std::int32_t>(s->values.at("Xft/DPI")), -98304);
        EXPECT_EQ(std::get<xsettings::Color>(s->values.at("Gtk/Color")),
                  (xsettings::Color{0x1111, 0x2222, 0x3333, 0xffff}));
        // A setting of another type and a missing one both give an empty optional.
        EXPECT_EQ(s->string("Xft/DPI"), std::nullopt) << "an integer is not a string";
        EXPECT_EQ(s->string("Net/Missing"), std::nullopt);
    }
}

TEST(XSettings, NamesAndValuesOfEveryLengthModuloFourArePadded) {
    Property p(false);
    const std::string names[] = {"A", "Ab", "Abc", "Abcd", "Abcde", "Net/x"};
    const std::string values[] = {"", "1", "12", "123", "1234", "12345"};
    // Names run from 1 to 5 bytes and values from 0 to 5, so each padding from 0 to 3 occurs in
    // both. A wrong step in one record would misplace all those after it.
    for (int i = 0; i < 6; ++i) p.string(names[i], values[i]);
    p.integer("After", 42);
    const auto s = xsettings::parse(p.bytes());
    ASSERT_TRUE(s);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->string(names[i]), values[i]) << names[i];
    EXPECT_EQ(std::get<std::int32_t>(s->values.at("After")), 42) << "the record after them starts where it should";
}

TEST(XSettings, EveryTruncationIsRefusedAndTrailingBytesAreNot) {
    for (bool big : {false, true}) {
        const std::string whole = typical(big).bytes();
        // The property is 140 bytes long, so this tries lengths 0 to 139, with cuts in the header,
        // in names, in values and between records. The last value is 12 bytes and has no padding,
        // so even the final cut loses data.
        for (std::size_t n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(xsettings::parse(whole.substr(0, n))) << n << " of " << whole.size() << " bytes";
        // The header's count ends the reading, not the size of the data.
        EXPECT_TRUE(xsettings::parse(whole + std::string(5, '\xff'))) << "bytes after the last record";
    }
}

TEST(XSettings, HostilePropertiesAreRefused) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Builds on a valid little-endian header, so that the record or the count is what gets
    // refused. The builders change `p` by reference; what they return is ignored.
    auto bad = [](auto&& build) {
        Property p(false);
        build(p);
        return p.bytes();
    };
    // The first two rows are written by hand, since the constructor emits only 0 or 1 as byte
    // order. They are otherwise complete 12-byte headers with no records; the third row is one
    // byte short of that. A string length of 0xffffffff would wrap to 0 if it were rounded up to a
    // multiple of four in 32 bits. The length of 5 has just 4 bytes behind it.
    const Case cases[] = {
        {"byte order 'l'", std::string("l\0\0\0", 4) + std::string(8, '\0')},
        {"byte order 2", std::string("\2\0\0\0", 4) + std::string(8, '\0')},
        {"shorter than the header", std::string(11, '\0')},
        {"unknown type", bad([](Property& p) { return p.u8(3).u8(0).u16(1).padded("A").u32(0).u32(0).withCount(1); })},
        {"name longer than the bytes", bad([](Property& p) { return p.u8(0).u8(0).u16(0xffff).padded("A").u32(0).u32(0).withCount(1); })},
        {"string longer than the bytes",
         bad([](Property& p) { return p.u8(1).u8(0).u16(1).padded("A").u32(0).u32(0xffffffff).padded("x").withCount(1); })},
        {"string length one past the end",
         bad([](Property& p) { return p.u8(1).u8(0).u16(1).padded("A").u32(0).u32(5).padded("abcd").withCount(1); })},
        {"padding missing after the last value",
         bad([](Property& p) {
             // The value has its full 3 bytes, and only the fourth, padding byte is absent.
             p.u8(1).u8(0).u16(1).padded("A").u32(0).u32(3).u8('a').u8('b').u8('c').withCount(1);
         })},
        {"count of 2^32 - 1", bad([](Property& p) { return p.integer("A", 1).withCount(0xffffffff); })},
        {"one record short", bad([](Property& p) { return p.integer("A", 1).integer("B", 2).withCount(3); })},
    };
    for (const Case& c : cases) EXPECT_FALSE(xsettings::parse(c.bytes)) << c.label;

    // Limits: the count and the size of the whole.
    Property many(true);
    // Each name is different, because repeated names are stored once and the size check below
    // would then fall short.
    for (std::uint32_t i = 0; i < xsettings::maxSettings; ++i) many.integer("S" + std::to_string(i), 1);
    const auto atLimit = xsettings::parse(many.bytes());
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->values.size(), xsettings::maxSettings);
    many.integer("One/more", 1);
    EXPECT_FALSE(xsettings::parse(many.bytes())) << "over maxSettings";

    // The value alone fills `maxBytes`, so header and name push the whole over the limit, while a
    // single record stays far from the limit on the count.
    const std::string big = Property(false).string("Net/IconThemeName", std::string(xsettings::maxBytes, 'x')).bytes();
    EXPECT_FALSE(xsettings::parse(big)) << "over maxBytes";
}

TEST(XSettings, InvalidNamesAreSkippedAndTheFirstOfTwoIsKept) {
    // Six records go in and two settings come out. A skipped record still has to be read to its
    // end, or "Kept/After" would not be found.
    const auto s = xsettings::parse(Property(false)
                                        .string("Net/IconThemeName", "First")
                                        .string("Net/IconThemeName", "Second")
                                        .string("Net//Double", "x")
                                        .string("9Digit", "x")
                                        .string(std::string("Nul\0", 4), "x")
                                        .integer("Kept/After", 1)
                                        .bytes());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->string(xsettings::iconThemeKey), "First");
    EXPECT_EQ(s->values.size(), 2u);
    EXPECT_TRUE(s->values.contains("Kept/After"));

    // The rows expect names split by single slashes, with none at either end, and no part starting
    // with a digit. An underscore may start a part, and digits may follow it.
    struct {
        const char* name;
        bool valid;
    } names[] = {{"GTK/colors/background0", true}, {"_background", true}, {"_111", true}, {"a", true},
                 {"", false}, {"/", false}, {"_background/", false}, {"/lead", false}, {"GTK//colors", false},
                 {"Net/1st", false}, {"0abc", false}, {"with space", false}, {"Ünï", false}};
    for (const auto& n : names) EXPECT_EQ(xsettings::validName(n.name), n.valid) << '"' << n.name << '"';
}
