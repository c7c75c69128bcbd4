// The property-list reader: both forms as real tools write them, and what a
// damaged or hostile file can contain.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <chrono>

#include "MemoryLog.h"
#include "TestSupport.h"
#include "platform/Defaults.h"
#include "formats/PropertyList.h"
#include "platform/SystemLog.h"

using namespace testing_support;
using plist::Value;

namespace {

// A dictionary of every kind, written by libplist in the given form.
std::string sample(PlistForm form) {
    // Each item passed to plist_dict_set_item or plist_array_append_item then belongs to its
    // container, so the one plist_free(dict) at the end releases the whole tree; freeing an item
    // separately would free it twice.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "name", plist_new_string("名前 ✓ 𝄞"));
    plist_dict_set_item(dict, "yes", plist_new_bool(1));
    // 70000 does not fit in 16 bits and 5000000000 does not fit in 32, so the two integers make
    // the binary form use its 4-byte and 8-byte widths.
    plist_dict_set_item(dict, "count", plist_new_uint(70000));
    plist_dict_set_item(dict, "big", plist_new_uint(5000000000ULL));
    plist_dict_set_item(dict, "ratio", plist_new_real(0.25));
    // libplist counts these seconds from 2001-01-01 UTC, so 86400 is 2001-01-02; expectedSample()
    // holds the same number, which ties plist::Date to the same starting point.
    plist_dict_set_item(dict, "when", plist_new_date(86400, 0));
    plist_dict_set_item(dict, "bytes", plist_new_data("\x01\x00\xff", 3));
    plist_t array = plist_new_array();
    plist_array_append_item(array, plist_new_string("a"));
    plist_array_append_item(array, plist_new_dict());
    plist_dict_set_item(dict, "list", array);
    char* data = nullptr;
    uint32_t length = 0;
    if (form == PlistForm::xml) plist_to_xml(dict, &data, &length);
    else plist_to_bin(dict, &data, &length);
    // The copy goes by length because the binary form contains zero bytes. libplist allocated the
    // buffer, and it is the caller's to free.
    std::string out(data, length);
    free(data);
    plist_free(dict);
    return out;
}

// Must mirror sample() entry for entry, since the tests compare whole values: a key added to one
// and not the other fails both forms. The data string is given its length of 3 so that its middle
// zero byte survives.
Value expectedSample() {
    plist::Dict d;
    d.emplace("name", Value{std::string("名前 ✓ 𝄞")});
    d.emplace("yes", Value{true});
    d.emplace("count", Value{std::int64_t{70000}});
    d.emplace("big", Value{std::int64_t{5000000000LL}});
    d.emplace("ratio", Value{0.25});
    d.emplace("when", Value{plist::Date{86400}});
    d.emplace("bytes", Value{plist::Data{std::string("\x01\x00\xff", 3)}});
    d.emplace("list", Value{plist::Array{Value{std::string("a")}, Value{plist::Dict{}}}});
    return Value{std::move(d)};
}

// A binary plist assembled by hand: objects (each already encoded) and the
// top object; refs and offsets of the given sizes.
std::string bplist(const std::vector<std::string>& objects, std::uint64_t top = 0, int refSize = 1,
                   int offsetSize = 1, std::optional<std::uint64_t> countOverride = std::nullopt,
                   std::optional<std::uint64_t> tableOverride = std::nullopt) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& o : objects) {
        // An offset counts from the start of the file, so the 8 bytes of the magic are included
        // and object 0 sits at 8.
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    auto put = [&](std::uint64_t v, int n) {
        // Writes the low n bytes of v, highest first: 2012 in two bytes is 07 DC. Higher bits are
        // dropped silently, so offsetSize must be wide enough for the last object's offset; with n
        // of 0 nothing is written.
        for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (std::uint64_t off : offsets) put(off, offsetSize);
    // The trailer is always 32 bytes: these 6, the two sizes, then three 8-byte numbers. For one
    // object ascii("x") the object takes bytes 8 and 9, the table byte 10, and the file ends at 43
    // bytes.
    out += std::string(6, '\0');
    out += static_cast<char>(offsetSize);
    // Only declares the width. The references inside the objects were encoded by the caller and
    // must already have it.
    out += static_cast<char>(refSize);
    put(countOverride.value_or(objects.size()), 8);
    put(top, 8);
    put(tableOverride.value_or(table), 8);
    return out;
}
// The low half of the marker byte holds the length, so this works up to 14 characters: "shared"
// gives 0x56. A 15 there means that a separate integer with the length follows, and a longer text
// would alter the kind itself.
std::string ascii(const std::string& s) { return std::string(1, static_cast<char>(0x50 | s.size())) + s; }
std::string dict1(int key, int value) { return std::string{'\xD1', static_cast<char>(key), static_cast<char>(value)}; }

// The body goes in unescaped, so a case can place broken markup or raw bytes. One with a zero byte
// needs an s literal, as a plain literal would end at that byte.
std::string xmlDict(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>";
}
}  // namespace

TEST(PropertyList, ReadsBothFormsAsLibplistWritesThem) {
    for (PlistForm form : {PlistForm::xml, PlistForm::binary}) {
        SCOPED_TRACE(form == PlistForm::xml ? "xml" : "binary");
        auto v = plist::parse(sample(form));
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, expectedSample());
    }
}

TEST(PropertyList, OurXmlReadsBackTheSameValue) {
    const Value v = expectedSample();
    auto back = plist::parseXml(plist::toXml(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    // And libplist reads our XML too.
    const std::string xml = plist::toXml(v);
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    // root starts as null and stays so if libplist cannot read the text, which makes this the
    // check of the parse.
    ASSERT_NE(root, nullptr);
    plist_free(root);
}

TEST(PropertyList, UnreadableStringsAndKeysAreLeftOutTheRestKept) {
    using std::string_literals::operator""s;
    struct Case {
        const char* label;
        std::string file;
    };
    // In the binary cases D2 opens a dictionary of two entries: key references 1 and 2, then value
    // references 3 and 4. Object 3 is therefore the value of the first key and object 4 the "ok"
    // of "good". Literals such as "\x53" "a\0b" are split because a hex escape would take in the
    // following a or b as more digits.
    const Case cases[] = {
        {"xml: NUL in a string", xmlDict("<key>bad</key><string>ab\0cd</string><key>good</key><string>ok</string>"s)},
        {"xml: NUL in a key", xmlDict("<key>b\0ad</key><string>x</string><key>good</key><string>ok</string>"s)},
        {"xml: NUL by reference", xmlDict("<key>bad</key><string>a&#0;b</string><key>good</key><string>ok</string>")},
        {"xml: invalid UTF-8", xmlDict("<key>bad</key><string>\xC3\x28</string><key>good</key><string>ok</string>")},
        {"xml: a surrogate by reference",
         xmlDict("<key>bad</key><string>&#xD800;</string><key>good</key><string>ok</string>")},
        {"xml: a date where a string was", xmlDict("<key>bad</key><date>2001-01-01T00:00:00Z</date><key>good</key><string>ok</string>")},
        {"xml: a broken integer", xmlDict("<key>bad</key><integer>12z</integer><key>good</key><string>ok</string>")},
        {"binary: NUL in an ASCII string",
         bplist({"\xD2\x01\x02\x03\x04"s, ascii("bad"), ascii("good"), "\x53" "a\0b"s, ascii("ok")})},
        {"binary: lone UTF-16 surrogate",
         bplist({"\xD2\x01\x02\x03\x04"s, ascii("bad"), ascii("good"), "\x61\xD8\x00"s, ascii("ok")})},
        {"binary: NUL in a key", bplist({"\xD2\x01\x02\x03\x04"s, "\x53" "b\0d"s, ascii("good"), ascii("x"), ascii("ok")})},
        {"binary: data where a string was",
         bplist({"\xD2\x01\x02\x03\x04"s, ascii("bad"), ascii("good"), "\x42xy"s, ascii("ok")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto v = plist::parse(c.file);
        ASSERT_TRUE(v) << "the file as a whole is readable";
        EXPECT_EQ(plist::stringValue(*v, "good"), std::optional<std::string>("ok"));
        // The date and data cases hold well-formed values that are not text, so stringValue must
        // give nothing for them even if the entry is kept.
        EXPECT_EQ(plist::stringValue(*v, "bad"), std::nullopt);
    }
}

TEST(PropertyList, DamagedOrHostileFilesGiveNothingQuickly) {
    using std::string_literals::operator""s;
    std::string deepXml = "<plist>";
    // Depth is the point here: a reader that called itself once per level without a limit could
    // run out of stack.
    for (int i = 0; i < 100000; ++i) deepXml += "<array>";
    for (int i = 0; i < 100000; ++i) deepXml += "</array>";
    deepXml += "</plist>";
    // 100,000 nested arrays, each holding the next.
    std::vector<std::string> deepObjects;
    for (int i = 0; i < 100000; ++i) {
        // The last array refers to itself, so the chain ends in a loop. References take three
        // bytes because 99999 is 01 86 9F, too large for two; the case passes 3 as refSize to
        // match.
        const int next = std::min(i + 1, 99999);
        deepObjects.push_back(std::string{'\xA1', static_cast<char>(next >> 16), static_cast<char>(next >> 8),
                                          static_cast<char>(next)});
    }
    struct Case {
        const char* label;
        std::string file;
    };
    // The huge counts aim at arithmetic: a length of 2^63-1 overflows when added to a position,
    // and 2^63 entries doubled for keys and values wraps to 0 in 64 bits. The cut trailer keeps 30
    // of 43 bytes.
    const Case cases[] = {
        {"empty", ""},
        {"magic only", "bplist00"},
        {"text", "this is not a property list"},
        {"unclosed xml", xmlDict("<key>a</key><string>b")},
        {"unknown element", xmlDict("<key>a</key><evil>b</evil>")},
        {"unterminated comment", "<plist><!-- "},
        {"unknown entity", xmlDict("<key>a</key><string>&nbsp;</string>")},
        {"100,000 levels of xml", deepXml},
        {"100,000 levels of binary", bplist(deepObjects, 0, 3, 4)},
        {"an array holding itself", bplist({"\xA1\x00"s})},
        {"a dictionary holding itself", bplist({"\xD1\x01\x00"s, ascii("k")})},
        {"top object out of range", bplist({ascii("x")}, 5)},
        {"reference out of range", bplist({"\xA1\x07"s})},
        {"offset table past the end", bplist({ascii("x")}, 0, 1, 1, std::nullopt, 1u << 30)},
        {"offset table over the trailer", bplist({ascii("x")}, 0, 1, 1, 1000)},
        {"offset size 0", bplist({ascii("x")}, 0, 1, 0)},
        {"reference size 9", bplist({ascii("x")}, 0, 9, 1)},
        {"string longer than the file", bplist({"\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s + "abc"})},
        {"negative count", bplist({"\xAF\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00"s})},
        {"count of 2^63 entries", bplist({"\xDF\x13\x80\x00\x00\x00\x00\x00\x00\x00\x00\x00"s})},
        {"count marker not an integer", bplist({"\x5F\x22\x00\x00\x00\x00"s})},
        {"integer of 32 bytes", bplist({"\x15"s + std::string(32, '\x01')})},
        {"real of 2 bytes", bplist({"\x21\x00\x00"s})},
        {"truncated trailer", bplist({ascii("x")}).substr(0, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(plist::parse(c.file));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(PropertyList, WidthsSharedObjectsAndLargeFiles) {
    using std::string_literals::operator""s;
    // Integers of every width; 1 to 4 bytes unsigned, 8 signed, 16 the low half.
    struct Width {
        std::string object;
        std::int64_t value;
    };
    // The low half of an integer's marker is a power of two: 0x12 means 4 bytes, 0x14 means 16.
    // The same ending FF FE reads as 4294967294 in 4 bytes but as -2 in 8.
    const Width widths[] = {{"\x10\xFF"s, 255},
                            {"\x11\xFF\xFE"s, 65534},
                            {"\x12\xFF\xFF\xFF\xFE"s, 4294967294LL},
                            {"\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE"s, -2},
                            {"\x14"s + std::string(15, '\0') + "\x07", 7}};
    for (const Width& w : widths) {
        auto v = plist::parse(bplist({w.object}));
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, Value{w.value});
    }
    // One string referenced from many places is read once per reference, within bounds.
    std::vector<std::string> objects;
    std::string refs = "\xAF\x11\x03\xE8"s;  // an array of 1,000 references
    // Each reference is two bytes naming object 1, matching the refSize of 2 below. Offsets need
    // two bytes as well, since the string starts at 8 + 4 + 2000 = 2012.
    for (int i = 0; i < 1000; ++i) refs += "\x00\x01"s;
    objects.push_back(refs);
    objects.push_back(ascii("shared"));
    auto shared = plist::parse(bplist(objects, 0, 2, 2));
    ASSERT_TRUE(shared && shared->array());
    EXPECT_EQ(shared->array()->size(), 1000u);

    // A 20 MB string value reads whole and fast.
    const std::string big(20 * 1024 * 1024, 'a');
    auto large = plist::parseXml(xmlDict("<key>k</key><string>" + big + "</string>"));
    ASSERT_TRUE(large);
    // Comparing sizes keeps a failure message to two numbers instead of 20 MB of text.
    EXPECT_EQ(plist::stringValue(*large, "k")->size(), big.size());
}

TEST(PropertyList, SettingsFileWithANulStringUsesTheDefaultForThatKeyOnly) {
    using std::string_literals::operator""s;
    TempDir dir;
    const fs::path file = dir / "com.corvanta.Tilora.plist";
    writeFile(file, xmlDict("<key>sortOrder</key><string>na\0me</string><key>favoritesOnly</key><true/>"s));
    MemoryLog log;
    PlistFileDefaults d(file, true, &log);
    // The file must still count as readable: a bad string costs its own key, and favoritesOnly
    // below shows that the rest was taken from the file.
    EXPECT_EQ(d.openStatus(), PlistFileDefaults::OpenStatus::ok);
    EXPECT_FALSE(d.object("sortOrder"));
    EXPECT_TRUE(d.boolForKey("favoritesOnly"));
}
