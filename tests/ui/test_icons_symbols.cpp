// Symbol glyphs, the UI font, and application icons loaded from bundles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <future>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "InlineWorkers.h"
#include "TestSupport.h"
#include "formats/BundleInfo.h"
#include "model/IconCache.h"
#include "platform/Workers.h"
#include "views/Fonts.h"
#include "views/icons/IconImages.h"
#include "views/Symbols.h"

using namespace testing_support;

namespace {

// Encodes in memory, so callers can cut, pad or wrap the bytes before anything reaches the disk.
QByteArray pngOf(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Both PNG and icns store lengths with the highest byte first: 264, or 0x108, becomes 00 00 01 08.
QByteArray bigEndian32(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// The checksum PNG requires, computed bit by bit without a table. The loop reads unsigned bytes
// because a signed char above 0x7F would be sign-extended and spoil the upper bits.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        // The inner subtraction makes a mask: all ones if the lowest bit is set, otherwise zero.
        // The polynomial is therefore mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. An IHDR with 13 bytes
// of data thus has length 13 and a checksum over 17 bytes.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32(body));
}

// A well-formed PNG start that declares width x height pixels but carries
// almost no image data.
QByteArray pngDeclaring(quint32 width, quint32 height) {
    // Width and height take 8 bytes and the 5 bytes below complete the 13 of an IHDR. pngChunk
    // adds correct checksums, so the declared size is not hidden behind a damaged header.
    QByteArray header = bigEndian32(width) + bigEndian32(height);
    header += QByteArray("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, default methods
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

// An .icns file with PNG payloads under the given element types.
QByteArray icnsOf(const std::vector<std::pair<const char*, QByteArray>>& elements) {
    // Unlike PNG, icns lengths include their own 8-byte header: a 100-byte payload is stored with
    // length 108. The file header counts itself in the same way.
    QByteArray body;
    for (const auto& [type, data] : elements) body += QByteArray(type, 4) + bigEndian32(quint32(data.size() + 8)) + data;
    return QByteArray("icns", 4) + bigEndian32(quint32(body.size() + 8)) + body;
}

// The string keeps its length, so zero bytes inside the image survive the trip through writeFile.
void writeBytes(const fs::path& p, const QByteArray& bytes) { writeFile(p, bytes.toStdString()); }

// <dir>/<name>.app whose Info.plist names iconName as CFBundleIconFile.
fs::path bundleNamingIcon(const fs::path& dir, const std::string& name, const std::string& iconName) {
    // Creates the plist and an empty Resources folder but no icon; each caller decides what, if
    // anything, lies at the place that is named.
    fs::path bundle = dir / (name + ".app");
    writeFile(bundle / "Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIconFile</key><string>" + iconName +
                  "</string></dict></plist>");
    fs::create_directories(bundle / "Contents/Resources");
    return bundle;
}

fs::path resources(const fs::path& bundle) { return bundle / "Contents/Resources"; }

// An empty string means that the bundle lookup found no icon it accepts, which the table test
// below reports separately from a loading failure.
std::string namedIcon(const fs::path& bundle) { return bundle::iconFile(bundle.string()).value_or(""); }

// QImage treats different pixel formats as different images, so both sides are first brought to
// one format. Two null pixmaps also compare equal, so the tests check the size or isNull() where
// that matters.
bool sameImage(const QPixmap& a, const QPixmap& b) {
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// ---- symbols and fonts ----

TEST(Symbols, EveryNameHasAGlyphInTheIconFont) {
    ASSERT_TRUE(symbols::available());
    const QFont font = symbols::font(24);
    // QFontInfo describes the font that was really resolved. The QFont would just repeat the
    // requested family, even after falling back to another.
    EXPECT_EQ(QFontInfo(font).family(), "Material Icons");
    // A raw font has no fallback fonts, so supportsCharacter() answers for the icon font alone.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const char* name : {"star.fill", "star", "magnifyingglass", "xmark.circle.fill", "arrow.up.arrow.down",
                             "hand.draw", "textformat", "calendar", "square.stack.3d.up", "square.grid.3x3.fill",
                             "app"}) {
        // Zero is the answer for an unknown name, so it has to be ruled out before the glyph is
        // looked up.
        const char32_t code = symbols::codePoint(name);
        ASSERT_NE(code, 0u) << name;
        EXPECT_TRUE(raw.supportsCharacter(code)) << name;
    }
    EXPECT_NE(symbols::codePoint("star"), symbols::codePoint("star.fill"));
    // Near misses: empty, cut short, in capitals, with a trailing space. Names have to match
    // exactly.
    for (const char* unknown : {"", "star.fil", "STAR.FILL", "star.fill "}) EXPECT_EQ(symbols::codePoint(unknown), 0u) << unknown;
}

TEST(Symbols, DrawsTheGlyphCentredInItsColourAndNothingForAnUnknownName) {
    // Starts from a transparent image, so any pixel with alpha was put there by symbols::draw.
    auto render = [](const char* name) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        symbols::draw(p, QRectF(0, 0, 64, 64), name, 40, QColor(255, 0, 0));
        p.end();
        return image;
    };
    const QImage star = render("star.fill");
    // The box starts inside out, so the first solid pixel sets all four sides; if nothing is
    // drawn, right stays at -1 and the assertion after the loop catches it.
    int left = 64, right = -1, top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor c = star.pixelColor(x, y);
            // Skips the soft edge pixels, whose colour is less exact at low alpha and would make
            // the colour checks unreliable.
            if (c.alpha() < 128) continue;
            EXPECT_GT(c.red(), 200);
            EXPECT_LT(c.green() + c.blue(), 40);
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "nothing drawn";
    // A 40-pixel star is about 33 pixels across; its box sits in the middle.
    EXPECT_GT(right - left, 24);
    // Pixel indexes run from 0 to 63, so the middle lies at 31.5; the tolerance allows for a glyph
    // that is not symmetrical in its cell.
    EXPECT_NEAR((left + right) / 2.0, 31.5, 2.5);
    EXPECT_NEAR((top + bottom) / 2.0, 31.5, 2.5);

    const QImage none = render("no.such.symbol");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(none.pixelColor(x, y).alpha(), 0);
}

TEST(Fonts, UiFontIsJapaneseCapableAndSizedInLogicalPixels) {
    const QFont medium = uiFont(13, QFont::Medium);
    EXPECT_EQ(medium.pixelSize(), 13);
    EXPECT_EQ(medium.weight(), QFont::Medium);
    // The family is checked only where it is installed; the character checks below have to hold on
    // any machine.
    if (QFontDatabase::hasFamily("Noto Sans CJK JP")) {
        EXPECT_EQ(QFontInfo(medium).family(), "Noto Sans CJK JP");
    }
    const QFontMetricsF metrics(medium);
    for (char32_t c : {U'あ', U'ア', U'漢'}) EXPECT_TRUE(metrics.inFontUcs4(c));
    EXPECT_EQ(uiFont(13, QFont::DemiBold).weight(), QFont::DemiBold);

    // A fractional size is in logical pixels, not points: it lands between its
    // whole neighbours (Qt's FreeType engine rounds it to one of them).
    const QString text = QStringLiteral("アプリケーション");
    // Measures one text at three sizes. Only 12 against 13 has to differ strictly, because 12.5
    // may be rounded to either neighbour.
    const double at12 = QFontMetricsF(uiFont(12, QFont::Normal)).horizontalAdvance(text);
    const double at12_5 = QFontMetricsF(uiFont(12.5, QFont::Normal)).horizontalAdvance(text);
    const double at13 = QFontMetricsF(uiFont(13, QFont::Normal)).horizontalAdvance(text);
    EXPECT_LT(at12, at13);
    EXPECT_GE(at12_5, at12);
    EXPECT_LE(at12_5, at13);
}

// ---- loading icon files ----

TEST(IconFiles, LoadsOnlyUsableImagesThatLieInsideTheBundle) {
    // Each row builds its own bundle in the shared temporary folder, so bundle names must not
    // repeat. The rows with a size have to load; the rows with empty braces have to give a null
    // image.
    TempDir dir;
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    struct Case {
        const char* name;
        // Makes the fixture; returns the icon file and the bundle path to load it with.
        std::function<std::pair<std::string, std::string>()> make;
        QSize size;  // invalid: a null image is expected
        QColor colour;
    };
    const Case cases[] = {
        {"PNG named with its extension",
         [&] {
             // The path comes from namedIcon here, so the rows that succeed test the bundle lookup
             // and the loader together.
             auto b = bundleNamingIcon(dir.path(), "WithExt", "Icon.png");
             writeBytes(resources(b) / "Icon.png", pngOf({48, 48}, red));
             return std::pair{namedIcon(b), b.string()};
         },
         {48, 48}, red},
        {"PNG named without its extension",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "NoExt", "Icon");
             writeBytes(resources(b) / "Icon.png", pngOf({64, 32}, blue));
             return std::pair{namedIcon(b), b.string()};
         },
         {64, 32}, blue},
        {"icns: the largest image, not the first",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Icns", "AppIcon");
             // The largest image is in the middle and each has its own colour, so taking the first
             // or the last element gives the wrong size and colour.
             writeBytes(resources(b) / "AppIcon.icns",
                        icnsOf({{"ic07", pngOf({128, 128}, red)},
                                {"ic10", pngOf({1024, 1024}, green)},
                                {"ic08", pngOf({256, 256}, blue)}}));
             return std::pair{namedIcon(b), b.string()};
         },
         {1024, 1024}, green},
        {"link to a file elsewhere in the bundle",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "InnerLink", "Icon.png");
             writeBytes(b / "Contents/Art/real.png", pngOf({16, 16}, red));
             // The relative target is resolved from the Resources folder and ends at
             // Contents/Art/real.png, still inside the bundle. A link as such is no reason to
             // refuse a file.
             fs::create_symlink("../Art/real.png", resources(b) / "Icon.png");
             return std::pair{namedIcon(b), b.string()};
         },
         {16, 16}, red},
        {"bundle reached through a link",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Real", "Icon.png");
             writeBytes(resources(b) / "Icon.png", pngOf({16, 16}, blue));
             fs::create_symlink(b, dir / "Alias.app");
             // File and bundle are both given through the alias. Resolving links on one side only
             // would make the icon appear to lie outside its own bundle.
             return std::pair{namedIcon(dir / "Alias.app"), (dir / "Alias.app").string()};
         },
         {16, 16}, blue},
        {"4096 pixels wide",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Wide", "Icon.png");
             // 4096 is the last width accepted; the row with 4097 below is its counterpart.
             writeBytes(resources(b) / "Icon.png", pngOf({4096, 1}, red));
             return std::pair{namedIcon(b), b.string()};
         },
         {4096, 1}, red},
        {"16 MB on disk (trailing bytes after the image)",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Padded", "Icon.png");
             writeBytes(resources(b) / "Icon.png", pngOf({16, 16}, green));
             // resize_file extends the file with zero bytes to exactly maxFileBytes. The limit is
             // inclusive, and the bytes after the image do not stop it from loading.
             fs::resize_file(resources(b) / "Icon.png", IconImages::maxFileBytes);
             return std::pair{namedIcon(b), b.string()};
         },
         {16, 16}, green},

        {"missing file",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Missing", "Icon.png");
             // The path is written out by hand because no file exists that the lookup could name;
             // the loader gets the missing path directly.
             return std::pair{(resources(b) / "Icon.png").string(), b.string()};
         },
         {}, {}},
        {"corrupt bytes",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Corrupt", "Icon.png");
             // The first 40 bytes are the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of
             // what follows. The file therefore looks like a PNG and breaks only after its header.
             writeBytes(resources(b) / "Icon.png", pngOf({16, 16}, red).left(40) + QByteArray(200, '\x5a'));
             return std::pair{namedIcon(b), b.string()};
         },
         {}, {}},
        {"declares 100000 x 100000 pixels",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Huge", "Icon.png");
             // At 4 bytes a pixel this would need 40 GB, from a file of well under a hundred
             // bytes. The limit on file size cannot catch it; the declared dimensions have to.
             writeBytes(resources(b) / "Icon.png", pngDeclaring(100000, 100000));
             return std::pair{namedIcon(b), b.string()};
         },
         {}, {}},
        {"4097 pixels wide",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "TooWide", "Icon.png");
             writeBytes(resources(b) / "Icon.png", pngOf({4097, 1}, red));
             return std::pair{namedIcon(b), b.string()};
         },
         {}, {}},
        {"one byte over 16 MB on disk",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Heavy", "Icon.png");
             writeBytes(resources(b) / "Icon.png", pngOf({16, 16}, green));
             // A single byte past the limit, with the same readable image in front, so the size
             // alone decides.
             fs::resize_file(resources(b) / "Icon.png", IconImages::maxFileBytes + 1);
             return std::pair{namedIcon(b), b.string()};
         },
         {}, {}},
        {"link out of the bundle",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Escape", "Icon.png");
             writeBytes(dir / "outside.png", pngOf({16, 16}, red));
             fs::create_symlink(dir / "outside.png", resources(b) / "Icon.png");
             // Passed to the loader directly, because iconFile() does not name a link that
             // escapes. The loader has to hold the rule on its own.
             return std::pair{(resources(b) / "Icon.png").string(), b.string()};
         },
         {}, {}},
        {"Resources folder linked out of the bundle",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "EscapeFolder", "Icon.png");
             writeBytes(dir / "elsewhere/Icon.png", pngOf({16, 16}, red));
             // The folder is still empty, so a plain remove is enough to make room for the link.
             // Here the last part of the path is an ordinary file and the escape lies in a parent.
             fs::remove(resources(b));
             fs::create_symlink(dir / "elsewhere", resources(b));
             return std::pair{(resources(b) / "Icon.png").string(), b.string()};
         },
         {}, {}},
        {"file in a sibling folder sharing the bundle's name as prefix",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Prefix", "Icon.png");
             // "Prefix.app-other" begins with "Prefix.app", so a comparison of bare strings would
             // accept it; the check has to end at a path separator.
             writeBytes(dir / "Prefix.app-other/Icon.png", pngOf({16, 16}, red));
             return std::pair{(dir / "Prefix.app-other/Icon.png").string(), b.string()};
         },
         {}, {}},
        {"named pipe",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Pipe", "Icon.png");
             ::mkfifo((resources(b) / "Icon.png").c_str(), 0644);
             // Opening a pipe for reading blocks until someone writes to it, and nobody does. The
             // loader has to see that this is not a regular file before it opens it.
             return std::pair{(resources(b) / "Icon.png").string(), b.string()};
         },
         {}, {}},
        {"folder",
         [&] {
             auto b = bundleNamingIcon(dir.path(), "Folder", "Icon.png");
             // Exists and lies inside the bundle, and even has an image's extension, but it is a
             // folder.
             fs::create_directories(resources(b) / "Icon.png");
             return std::pair{(resources(b) / "Icon.png").string(), b.string()};
         },
         {}, {}},
        {"the bundle itself", [&] {
             auto b = bundleNamingIcon(dir.path(), "Self", "Icon.png");
             // The edge case of "inside": the path equals the bundle and is a folder as well.
             return std::pair{b.string(), b.string()};
         },
         {}, {}},
        {"no file", [&] { return std::pair{std::string(), (dir / "None.app").string()}; }, {}, {}},
    };
    for (const auto& c : cases) {
        const auto [file, bundle] = c.make();
        // Timed so that a loader that does heavy work for a bad file, such as the one with the
        // huge declared size, fails even if it ends with the right result.
        const auto start = std::chrono::steady_clock::now();
        const QImage image = IconImages::loadIconFile(file, bundle);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
        // A default QSize is -1 by -1 and so not valid, which marks the rows that expect no image.
        if (!c.size.isValid()) {
            EXPECT_TRUE(image.isNull()) << c.name;
            continue;
        }
        // Tells a failed bundle lookup from a failed load; an empty path would otherwise just show
        // up as a null image.
        ASSERT_FALSE(file.empty()) << c.name << ": the bundle does not name the file";
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_EQ(image.pixelColor(0, 0).rgb(), c.colour.rgb()) << c.name;
    }
}

TEST(IconFiles, BundleNamesNoIconThatLiesOutsideIt) {
    // The loader test above covers what happens to an escaping path; this one checks that the
    // lookup does not offer such a path in the first place.
    TempDir dir;
    writeBytes(dir / "outside.png", pngOf({16, 16}, Qt::red));
    auto escaping = bundleNamingIcon(dir.path(), "Escape", "Icon");
    fs::create_symlink(dir / "outside.png", resources(escaping) / "Icon.png");
    EXPECT_FALSE(bundle::iconFile(escaping.string()));

    // A link that escapes is passed over for the next candidate that does not.
    auto mixed = bundleNamingIcon(dir.path(), "Mixed", "Icon");
    // The plist says "Icon" without an extension, so both files are candidates: the PNG links
    // outside, the icns is a real file in the bundle and has to win.
    fs::create_symlink(dir / "outside.png", resources(mixed) / "Icon.png");
    writeBytes(resources(mixed) / "Icon.icns", icnsOf({{"ic07", pngOf({128, 128}, Qt::red)}}));
    EXPECT_EQ(bundle::iconFile(mixed.string()), (resources(mixed) / "Icon.icns").string());
}

// ---- scaled icons through the shared cache ----

class IconImagesTest : public ::testing::Test {
protected:
    // Until the worker threads have made every picture asked ahead.
    void awaitWorkers() {
        while (workers.runningCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    TempDir dir;
    // Counts how often the source was asked for each path. As IconCache sits in between, a count
    // of 1 after several icon() calls shows that its answer was reused.
    std::map<std::string, int> requests;
    // Answers that replace the workspace's for given paths, a null pointer included. Fill it
    // before the first request for a path, since the answer is cached afterwards.
    std::map<std::string, std::shared_ptr<const IconImage>> special;
    // The lambda captures the fixture and reads the two maps above, which are declared earlier and
    // so outlive the cache.
    IconCache source{[this](const std::string& path) -> std::shared_ptr<const IconImage> {
        ++requests[path];
        if (auto it = special.find(path); it != special.end()) return it->second;
        return LinuxWorkspace().iconForFile(path);
    }};
    ThreadWorkers workers;
    // Declared last because it refers to both source and workers: it is destroyed before either of
    // them.
    IconImages images{source, workers};
};

TEST_F(IconImagesTest, ScalesOncePerSizeWithOnePlatformRequestPerPath) {
    auto b = bundleNamingIcon(dir.path(), "Painter", "AppIcon");
    writeBytes(resources(b) / "AppIcon.png", pngOf({512, 512}, QColor(0, 0, 255)));
    const std::string path = b.string();

    // Two caches are at work: the platform's image per path in source and the scaled picture per
    // path and size in images. The checks below tell them apart by request count and cacheKey.
    const QPixmap large = images.icon(path, 64);
    ASSERT_EQ(large.size(), QSize(64, 64));
    EXPECT_EQ(large.toImage().pixelColor(32, 32).rgb(), QColor(0, 0, 255).rgb());
    // Equal cache keys mean the very same pixmap data, which is stronger than equal pixels:
    // nothing was scaled a second time.
    EXPECT_EQ(images.icon(path, 64).cacheKey(), large.cacheKey());
    const QPixmap small = images.icon(path, 20);  // e.g. the same app in a folder preview
    EXPECT_EQ(small.size(), QSize(20, 20));
    EXPECT_EQ(images.cachedCount(), 2u);
    EXPECT_EQ(requests[path], 1);

    images.clear();
    EXPECT_EQ(images.cachedCount(), 0u);
    const QPixmap again = images.icon(path, 64);
    // A new key with the same pixels: the picture was really made again after clear(), and making
    // it gives the same result.
    EXPECT_NE(again.cacheKey(), large.cacheKey());
    EXPECT_TRUE(sameImage(again, large));
    EXPECT_EQ(requests[path], 1);  // the platform's image is still cached

    // A size of zero or less gives a null pixmap, not the generic icon.
    EXPECT_TRUE(images.icon(path, 0).isNull());
    EXPECT_TRUE(images.icon(path, -5).isNull());
}

TEST_F(IconImagesTest, NonSquareIconsKeepTheirShapeCentred) {
    auto b = bundleNamingIcon(dir.path(), "Banner", "Icon.png");
    writeBytes(resources(b) / "Icon.png", pngOf({200, 100}, QColor(255, 0, 0)));
    // 200 x 100 fitted into 40 becomes 40 x 20, centred in rows 10 to 29. Row 20 is therefore
    // inside the picture, while rows 2 and 37 lie in the clear bands.
    const QImage image = images.icon(b.string(), 40).toImage();
    ASSERT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.pixelColor(20, 20).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(image.pixelColor(20, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(20, 37).alpha(), 0);
}

TEST_F(IconImagesTest, AnythingUnusableGivesTheGenericIcon) {
    // Gathers the ways to have no usable icon: none named, a link out of the bundle, no such
    // application, a file outside the bundle, an empty file name, an image of another kind, and a
    // null answer.
    auto plain = makeBundle(dir.path(), "Plain");  // names no icon
    auto escaping = bundleNamingIcon(dir.path(), "Escape", "Icon.png");
    writeBytes(dir / "outside.png", pngOf({16, 16}, Qt::red));
    const std::string outside = (dir / "outside.png").string();
    special[(dir / "Handed.app").string()] = std::make_shared<IconFileImage>(outside);  // file outside the bundle
    special[(dir / "Blank.app").string()] = std::make_shared<IconFileImage>("");
    special[(dir / "Other.app").string()] = std::make_shared<IconImage>();  // not a file image
    special[(dir / "Null.app").string()] = nullptr;
    fs::create_symlink(outside, resources(escaping) / "Icon.png");

    // Compared by content at the same size, since each path may hold a pixmap of its own.
    const QPixmap generic = images.genericIcon(48);
    for (const fs::path& app : {plain, escaping, dir / "Gone.app", dir / "Handed.app", dir / "Blank.app",
                                dir / "Other.app", dir / "Null.app"}) {
        const QPixmap icon = images.icon(app.string(), 48);
        EXPECT_EQ(icon.size(), QSize(48, 48)) << app;
        EXPECT_TRUE(sameImage(icon, generic)) << app;
        // Asking again must not reach the source a second time: a failure is remembered just like
        // a success.
        images.icon(app.string(), 48);
        EXPECT_EQ(requests[app.string()], 1) << app;
    }
}

TEST_F(IconImagesTest, GenericIconIsARoundedSquareWithTheAppSymbol) {
    // Converted from the pixmap's own format to plain ARGB32, so the alpha and colour checks read
    // unmultiplied values.
    const QImage image = images.genericIcon(128).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(128, 128));
    // Rounded: the corners stay clear, the middle of each edge is covered.
    for (QPoint corner : {QPoint(1, 1), QPoint(126, 1), QPoint(1, 126), QPoint(126, 126)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    // Ten pixels in from each side, at the middle of the edge. The square may keep a small margin,
    // but it has to be solid by here.
    for (QPoint edge : {QPoint(64, 10), QPoint(10, 64), QPoint(117, 64), QPoint(64, 117)})
        EXPECT_EQ(image.pixelColor(edge).alpha(), 255) << edge.x() << "," << edge.y();
    // The symbol: near-white pixels in the middle, where the grey body is far darker.
    int light = 0;
    // Looks at the central 64 x 64 pixels, 4096 in all. More than 200 light ones are enough to
    // show a symbol without tying the test to its exact shape.
    for (int y = 32; y < 96; ++y)
        for (int x = 32; x < 96; ++x)
            if (QColor c = image.pixelColor(x, y); c.red() > 220 && c.green() > 220 && c.blue() > 220) ++light;
    EXPECT_GT(light, 200);
    EXPECT_TRUE(images.genericIcon(0).isNull());
}

TEST_F(IconImagesTest, ScaledCacheStaysBounded) {
    // Runs one past the limit, so at least one insertion finds the cache full. None of these
    // applications exist, and the small size keeps the loop cheap.
    for (std::size_t i = 0; i <= IconImages::maxEntries; ++i) {
        images.icon((dir / ("App" + std::to_string(i) + ".app")).string(), 8);
        ASSERT_LE(images.cachedCount(), IconImages::maxEntries);
    }
    // Leaves open how many entries are dropped at once, but the cache must not end up empty after
    // an insertion.
    EXPECT_GE(images.cachedCount(), 1u);
}

TEST_F(IconImagesTest, KeepsWithinItsBudgetAndMakesEvictedIconsAgainTheSame) {
    images.keepAtLeast(IconImages::minBudgetBytes / 2);  // never lowers it
    ASSERT_GE(images.budgetBytes(), IconImages::minBudgetBytes);
    const int edge = 256;
    // One icon takes 256 x 256 x 4 = 262144 bytes.
    const std::size_t iconBytes = std::size_t(edge) * edge * 4;
    // Four icons more than the budget can hold, so some have to be dropped whatever the budget is
    // on this machine.
    const std::size_t count = images.budgetBytes() / iconBytes + 4;
    std::vector<std::string> paths;
    std::vector<QPixmap> first;
    for (std::size_t i = 0; i < count; ++i) {
        auto b = bundleNamingIcon(dir.path(), "App" + std::to_string(i), "Icon.png");
        // Each application has its own colour, so a picture returned for the wrong path would be
        // noticed.
        writeBytes(resources(b) / "Icon.png", pngOf({512, 512}, QColor(int(i * 7 % 256), 90, int(255 - i))));
        paths.push_back(b.string());
        // The copies kept here outlive eviction from the cache and serve as the reference for the
        // pictures made again.
        first.push_back(images.icon(paths.back(), edge));
        // The limit has to hold after each insertion, not only at the end.
        ASSERT_LE(images.cachedBytes(), images.budgetBytes()) << i;
    }
    EXPECT_LT(images.cachedCount(), count);
    // The last asked for are kept; the first went and come back as they were.
    EXPECT_EQ(images.icon(paths.back(), edge).cacheKey(), first.back().cacheKey());
    const QPixmap again = images.icon(paths.front(), edge);
    // The different key shows that the first icon really was dropped; the checks after it show
    // that it came back identical and without another request to the source.
    EXPECT_NE(again.cacheKey(), first.front().cacheKey());
    EXPECT_TRUE(sameImage(again, first.front()));
    EXPECT_EQ(requests[paths.front()], 1);

    // Raises the budget by room for four icons; the smaller request that follows must leave it
    // where it is, so it only grows.
    images.keepAtLeast(images.budgetBytes() + 4 * iconBytes);
    const std::size_t raised = images.budgetBytes();
    images.keepAtLeast(iconBytes);
    EXPECT_EQ(images.budgetBytes(), raised);
}

TEST_F(IconImagesTest, ADressedIconIsKeptInsteadOfThePlainOneAndMadeAgainWhenItsFileChanges) {
    int made = 0;
    // A frame of 2 pixels around the icon: a different size, as a shadow makes.
    const IconImages::Dressing framed{7, [&made](const QImage& icon) {
                                          ++made;
                                          // The dressed picture is 4 pixels larger each way, so an
                                          // edge of 48 comes back as 52. The cache must not assume
                                          // that the result has the size that was asked for.
                                          QImage out(icon.width() + 4, icon.height() + 4, QImage::Format_ARGB32_Premultiplied);
                                          out.fill(Qt::white);
                                          QPainter p(&out);
                                          p.drawImage(2, 2, icon);
                                          p.end();
                                          return out;
                                      }};
    auto b = bundleNamingIcon(dir.path(), "Painter", "Icon.png");
    // Kept as a path because the same file is overwritten later in the test.
    const fs::path file = resources(b) / "Icon.png";
    writeBytes(file, pngOf({128, 128}, QColor(0, 0, 255)));
    const std::string path = b.string();

    // The dressing runs on the scaled 48-pixel icon. Corner (0, 0) then shows the white frame and
    // (26, 26), the middle of 52, shows the icon.
    const QPixmap dressed = images.icon(path, 48, &framed);
    ASSERT_EQ(dressed.size(), QSize(52, 52));
    EXPECT_EQ(dressed.toImage().pixelColor(0, 0).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(dressed.toImage().pixelColor(26, 26).rgb(), QColor(0, 0, 255).rgb());
    EXPECT_EQ(images.cachedCount(), 1u) << "the plain icon is not kept beside it";
    EXPECT_EQ(images.icon(path, 48, &framed).cacheKey(), dressed.cacheKey());
    EXPECT_EQ(made, 1);
    // Dresses the plain icon by hand for comparison. That call also raises the counter, which is
    // why it is reset right after.
    EXPECT_TRUE(sameImage(dressed, QPixmap::fromImage(framed.make(images.icon(path, 48).toImage()))));
    made = 0;

    // A new icon file is seen at the next showing, dressed again.
    writeBytes(file, pngOf({256, 256}, QColor(255, 0, 0)));
    // The change on disk is picked up by this call; the path and size asked for are the same as
    // before.
    images.newShowing(false);
    const QPixmap changed = images.icon(path, 48, &framed);
    EXPECT_EQ(changed.toImage().pixelColor(26, 26).rgb(), QColor(255, 0, 0).rgb());
    // Exactly one more dressing: the old picture is not reused and the new one is not made twice.
    EXPECT_EQ(made, 1);

    // Applications without an icon share one dressed generic icon.
    made = 0;
    const QPixmap a = images.icon(makeBundle(dir.path(), "Plain").string(), 48, &framed);
    const QPixmap c = images.icon(makeBundle(dir.path(), "Bare").string(), 48, &framed);
    // Two different paths give the same pixmap, so many applications without an icon cost the
    // memory of one picture.
    EXPECT_EQ(a.cacheKey(), c.cacheKey());
    EXPECT_EQ(made, 1);
    // Stays after the count above, since calling the dressing here raises the counter again.
    EXPECT_TRUE(sameImage(a, QPixmap::fromImage(framed.make(images.genericIcon(48).toImage()))));
}

TEST_F(IconImagesTest, TheFirstShowingWaitsForNoIconMadeAheadAndSettlesOnTheSamePicture) {
    auto file = bundleNamingIcon(dir.path(), "Painter", "Icon.png");
    writeBytes(resources(file) / "Icon.png", pngOf({300, 200}, QColor(20, 160, 90)));
    const std::string path = file.string();
    // A second IconImages with a cache of its own over the same source, so the expected picture
    // does not end up in the caches under test.
    IconImages reference{source, workers};
    const QPixmap inPlace = reference.icon(path, 48, nullptr);
    // Workers that hold their jobs until told: a picture asked ahead stays queued.
    InlineWorkers held(true);
    bool pending = true;

    IconImages later{source, held};
    // Before any showing (a picture), and at the showings after the first, the paint makes it itself.
    for (int showing : {1, 3}) {
        SCOPED_TRACE(showing);
        // Two calls make the state of a later showing; the pass for 1 makes none and so stands for
        // the time before any showing.
        if (showing == 3) later.newShowing(true), later.newShowing(false);
        // Drops the picture left from the pass before; otherwise the second pass would be answered
        // from the cache and prove nothing.
        later.clear();
        later.prefetch(path, 48, nullptr);
        // The job is still held, so a correct picture here can only have been made on the spot.
        EXPECT_TRUE(sameImage(later.iconIfReady(path, 48, nullptr, pending), inPlace));
        EXPECT_FALSE(pending);
        // Lets the job that was overtaken run, so the next pass starts with an empty queue; its
        // late result must do no harm.
        held.runHeld();
    }

    IconImages first{source, held};
    // A showing marked as the first changes the rule: a picture that is still queued gives a null
    // pixmap and sets pending, so the caller can draw without it and ask again.
    first.newShowing(true);
    first.prefetch(path, 48, nullptr);
    EXPECT_TRUE(first.iconIfReady(path, 48, nullptr, pending).isNull());
    EXPECT_TRUE(pending) << "the first frame after a start does not wait for it";
    held.runHeld();
    // Once the job has run, the same call hands out the worker's picture, equal to the one made in
    // place.
    EXPECT_TRUE(sameImage(first.iconIfReady(path, 48, nullptr, pending), inPlace));
    EXPECT_FALSE(pending);
}

TEST_F(IconImagesTest, IconsMadeAheadOnWorkerThreadsAreTheSamePictures) {
    // A shadow-like dressing that reads the icon's pixels, as the tiles' shadow does.
    const IconImages::Dressing halo{9, [](const QImage& icon) {
                                        // Different offsets to each side, 3 and 5, so a picture
                                        // drawn at the wrong place or dressed twice would not
                                        // compare equal.
                                        QImage out(icon.width() + 6, icon.height() + 8, QImage::Format_ARGB32_Premultiplied);
                                        out.fill(QColor(0, 0, 0, 40));
                                        QPainter p(&out);
                                        p.drawImage(3, 5, icon);
                                        return out;
                                    }};
    auto file = bundleNamingIcon(dir.path(), "Painter", "Icon.png");
    writeBytes(resources(file) / "Icon.png", pngOf({300, 200}, QColor(20, 160, 90)));
    const fs::path loose = dir.path() / "loose.png";
    writeBytes(loose, pngOf({64, 64}, QColor(200, 40, 40)));
    // Four ways to get a picture: a file in a bundle, no icon at all, a theme image given as a
    // full path, and a theme name that is not found. The last two are served through special.
    std::vector<std::string> paths{file.string(), makeBundle(dir.path(), "Bare").string(), "/apps/loose", "/apps/missing"};
    special["/apps/loose"] = std::make_shared<ThemeIconImage>(loose.string());
    special["/apps/missing"] = std::make_shared<ThemeIconImage>("no-such-icon-anywhere");
    // A name from the system's icon theme, where one is installed.
    for (const char* name : {"gvim", "utilities-terminal", "text-x-generic"}) {
        // Which themes are installed differs between machines, so the first name that gives an
        // image is used, and none is fine as well.
        if (IconImages::themeIcon(name, 48).isNull()) continue;
        special["/apps/themed"] = std::make_shared<ThemeIconImage>(name);
        paths.push_back("/apps/themed");
        break;
    }
    for (const std::string& path : paths) {
        // The cast gives both entries of the list the same pointer type, so one loop covers the
        // plain and the dressed case.
        for (const IconImages::Dressing* dressing : {static_cast<const IconImages::Dressing*>(nullptr), &halo}) {
            SCOPED_TRACE(path + (dressing ? " dressed" : ""));
            images.clear();
            // The reference is made without a worker and then cleared away, so the picture asked
            // for ahead cannot simply be served from the cache.
            const QPixmap inPlace = images.icon(path, 48, dressing);
            images.clear();
            // Asked for at once: the paint waits for the worker or makes it itself.
            images.prefetch(path, 48, dressing);
            // Counts as pending from the request until the picture is taken over, whether or not
            // the worker has already finished.
            EXPECT_EQ(images.pendingCount(), 1u);
            const QPixmap early = images.icon(path, 48, dressing);
            EXPECT_TRUE(sameImage(early, inPlace));
            // Asking for the icon used up the request, so nothing is left waiting for a later
            // call.
            EXPECT_EQ(images.pendingCount(), 0u);
            // Finished before it is asked for: a second look keeps it, and the paint draws that.
            images.clear();
            images.prefetch(path, 48, dressing);
            awaitWorkers();
            // With the job done, this second request starts nothing new: it moves the finished
            // picture into the cache, so pending falls from 1 to 0 and cached rises to 1.
            images.prefetch(path, 48, dressing);
            EXPECT_EQ(images.pendingCount(), 0u);
            EXPECT_EQ(images.cachedCount(), 1u);
            const QPixmap kept = images.icon(path, 48, dressing);
            EXPECT_TRUE(sameImage(kept, inPlace));
            // The same key on a second look shows that the worker's picture is the one kept.
            EXPECT_EQ(images.icon(path, 48, dressing).cacheKey(), kept.cacheKey());
        }
    }
    // A kept icon is not made again.
    images.icon(paths.front(), 48);
    // The icon is already in the cache, so neither of the two requests may queue a job.
    images.prefetch(paths.front(), 48, nullptr);
    images.prefetch(paths.front(), 48, nullptr);
    EXPECT_EQ(images.pendingCount(), 0u);
}

// Pictures made ahead for tiles gone out of sight are let go: a done one is
// not kept, a queued one is never made; those still in sight stay.
TEST_F(IconImagesTest, PicturesMadeAheadForApplicationsOutOfSightAreLetGo) {
    std::vector<std::string> paths;
    for (const char* name : {"Near", "Far", "Queued"}) {
        auto file = bundleNamingIcon(dir.path(), name, "Icon.png");
        writeBytes(resources(file) / "Icon.png", pngOf({64, 64}, QColor(20, 160, 90)));
        paths.push_back(file.string());
    }
    // Jobs run only on runHeld(), so the test decides which pictures are finished and which still
    // wait when letGoMadeAhead is called.
    InlineWorkers held(true);
    IconImages ahead{source, held};
    ahead.prefetch(paths[0], 48, nullptr);
    ahead.prefetch(paths[1], 48, nullptr);
    held.runHeld();
    ahead.prefetch(paths[2], 48, nullptr);
    // Near and Far are finished but not taken over, and Queued has not started; all three count as
    // pending.
    ASSERT_EQ(ahead.pendingCount(), 3u);

    // The function given says which applications to keep. Only Near passes, so one finished and
    // one queued picture are let go.
    ahead.letGoMadeAhead([&](const std::string& path) { return path == paths[0]; });
    EXPECT_EQ(ahead.pendingCount(), 1u);
    held.runHeld();  // the queued job is skipped
    // Neither letting go nor running the skipped job puts anything into the cache.
    EXPECT_EQ(ahead.cachedCount(), 0u);
    // The one kept is taken as made; the others are made again when asked for.
    ahead.prefetch(paths[0], 48, nullptr);
    // Near was already finished, so this request takes it over without running another job: cached
    // becomes 1 and pending 0.
    EXPECT_EQ(ahead.cachedCount(), 1u);
    EXPECT_EQ(ahead.pendingCount(), 0u);
    // True means that a new job was queued; being let go earlier does not block a picture from
    // being made again.
    EXPECT_TRUE(ahead.prefetch(paths[1], 48, nullptr)) << "made again";
    EXPECT_EQ(ahead.pendingCount(), 1u);
}
