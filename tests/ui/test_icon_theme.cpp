// Icons named by a desktop entry come from the desktop's icon theme on every
// platform plugin, the headless picture's offscreen one included.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "model/IconCache.h"
#include "platform/Workers.h"
#include "views/icons/IconImages.h"

using namespace testing_support;

// Sets up two themes, Fixture inheriting hicolor, and tells by colour which one an icon came from:
// one name is in hicolor only, one in both, one in neither.
TEST(IconThemeImages, ANameFoundOnlyInTheFixtureThemeIsDrawnOffscreen) {
    TempDir dir;
    const fs::path icons = dir.path() / "share/icons";
    writeFile(icons / "hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    writeFile(icons / "Fixture/index.theme",
              "[Icon Theme]\nName=Fixture\nInherits=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n");
    fs::create_directories(icons / "hicolor/48x48/apps");
    fs::create_directories(icons / "Fixture/48x48/apps");
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(QColor(220, 20, 20));
    ASSERT_TRUE(red.save(QString::fromStdString((icons / "hicolor/48x48/apps/tilora-fixture-red.png").string())));
    QImage blue(48, 48, QImage::Format_ARGB32);
    blue.fill(QColor(20, 20, 220));
    // The same name is saved blue in Fixture and red in hicolor, so a wrong search order shows in
    // the pixels.
    ASSERT_TRUE(blue.save(QString::fromStdString((icons / "Fixture/48x48/apps/tilora-fixture-both.png").string())));
    ASSERT_TRUE(red.save(QString::fromStdString((icons / "hicolor/48x48/apps/tilora-fixture-both.png").string())));
    // The theme's name is read from this settings file under XDG_CONFIG_HOME, which is pointed
    // here below.
    writeFile(dir.path() / "config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Fixture\n");

    const QByteArray oldData = qgetenv("XDG_DATA_DIRS"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((dir.path() / "share").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.path() / "config").string()));
    // Has to come after the variables are changed, so that the theme lookup picks up the fixture's
    // folders; the same call after restoring them switches back.
    IconImages::useDesktopIconTheme(true);

    // All three lookups are done before the environment is restored and before any assertion. A
    // failing ASSERT leaves the test at once and would otherwise leave the process pointing at a
    // deleted folder.
    const QImage onlyInHicolor = IconImages::themeIcon("tilora-fixture-red", 48);
    const QImage inBoth = IconImages::themeIcon("tilora-fixture-both", 48);
    const QImage missing = IconImages::themeIcon("tilora-fixture-none", 48);

    qputenv("XDG_DATA_DIRS", oldData);
    // qgetenv returns a null array for a variable that was not set, so it is removed again instead
    // of being left behind with an empty value.
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    IconImages::useDesktopIconTheme(true);

    ASSERT_FALSE(onlyInHicolor.isNull()) << "hicolor is the fallback of every theme";
    // The red picture has a red value of 220 and the blue one 20, so 200 separates them clearly.
    EXPECT_GT(onlyInHicolor.pixelColor(24, 24).red(), 200);
    ASSERT_FALSE(inBoth.isNull());
    EXPECT_GT(inBoth.pixelColor(24, 24).blue(), 200) << "the configured theme comes before hicolor";
    EXPECT_TRUE(missing.isNull()) << "a name no theme has gets no image (the generic icon is drawn instead)";
}

namespace {
// Qt's icon themes pointed at a fixture's folders for as long as it lives.
class FixtureIconFolders {
public:
    // Expects icons below root/share and writes the settings file below root/config. The old
    // values are saved in the initializer list, before the body overwrites them. The environment
    // belongs to the whole process, so objects of this type must end in reverse order of their
    // creation.
    explicit FixtureIconFolders(const fs::path& root, const std::string& theme)
        : oldData_(qgetenv("XDG_DATA_DIRS")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
        writeFile(root / "config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=" + theme + "\n");
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((root / "share").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
        IconImages::useDesktopIconTheme(true);
    }
    // Runs on an early return from a failed ASSERT as well. Declare the object after the TempDir
    // it points into, so that the lookup is switched back before the folder is deleted.
    ~FixtureIconFolders() {
        qputenv("XDG_DATA_DIRS", oldData_);
        if (oldConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", oldConfig_);
        IconImages::useDesktopIconTheme(true);
    }

private:
    QByteArray oldData_, oldConfig_;
};

// Creates missing parent folders first. The ASSERT returns only from this helper: a failed save
// marks the test as failed, but the caller carries on.
void savePng(const fs::path& file, int edge, QColor colour) {
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(colour);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
}
}  // namespace

// Qt would draw the scalable picture at every size it covers: where the theme
// has a PNG at least as large, the tile's picture is made from that PNG (on
// the main thread and ahead on a worker alike), else from the SVG.
TEST(IconThemeImages, APngLargeEnoughIsDrawnInsteadOfTheScalablePicture) {
    TempDir dir;
    const fs::path theme = dir.path() / "share/icons/Fixture";
    // The scalable folder covers sizes 8 to 512, which includes each size asked for below, so a
    // result from a PNG shows that the PNG was preferred and not that the SVG was out of range.
    writeFile(theme / "index.theme",
              "[Icon Theme]\nName=Fixture\nDirectories=48x48/apps,128x128/apps,scalable/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n[128x128/apps]\nSize=128\nType=Fixed\n"
              "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    // Each source has its own colour: the SVG is #dc1414, which is (220, 20, 20), the 128-pixel
    // PNG is green and the 48-pixel PNG blue.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\">"
        "<rect width=\"128\" height=\"128\" fill=\"#dc1414\"/></svg>";
    // Both names have an SVG, but only the globe also gets a PNG of 128; the small one stops at
    // 48.
    for (const char* name : {"tilora-globe", "tilora-small"}) writeFile(theme / "scalable/apps" / (std::string(name) + ".svg"), svg);
    savePng(theme / "128x128/apps/tilora-globe.png", 128, QColor(20, 200, 20));
    savePng(theme / "48x48/apps/tilora-globe.png", 48, QColor(20, 20, 220));
    savePng(theme / "48x48/apps/tilora-small.png", 48, QColor(20, 20, 220));
    const FixtureIconFolders folders(dir.path(), "Fixture");

    // Stands in for the desktop entries: a path is mapped straight to an icon name and no .desktop
    // file has to exist.
    IconCache source{[](const std::string& path) -> std::shared_ptr<const IconImage> {
        return std::make_shared<ThemeIconImage>(path == "/apps/globe.desktop" ? "tilora-globe" : "tilora-small");
    }};
    ThreadWorkers workers;
    IconImages images{source, workers};
    struct Case {
        const char* label;
        std::string app;
        int edge;
        bool ahead;
        QColor expected;
    };
    // The rule is a PNG at least as large as the edge, else the SVG. At 96 the 48 is too small and
    // the 128 fits; at 160 even the 128 is too small; at 48 an equal size is enough. The row made
    // ahead uses 97 so that the picture already cached for 96 cannot answer it.
    const Case cases[] = {
        {"the PNG 128 at 96", "/apps/globe.desktop", 96, false, QColor(20, 200, 20)},
        {"the PNG 128 at 96, made ahead", "/apps/globe.desktop", 97, true, QColor(20, 200, 20)},
        {"past the largest PNG: the SVG", "/apps/globe.desktop", 160, false, QColor(220, 20, 20)},
        {"only a PNG 48: the SVG", "/apps/small.desktop", 96, false, QColor(220, 20, 20)},
        {"the PNG 48 at 48", "/apps/small.desktop", 48, false, QColor(20, 20, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.ahead) {
            // The job has to be accepted, and the loop lets it finish, so icon() below finds the
            // worker's picture ready instead of making one itself.
            ASSERT_TRUE(images.prefetch(c.app, c.edge, nullptr));
            while (workers.runningCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const QImage picture = images.icon(c.app, c.edge).toImage();
        ASSERT_EQ(picture.size(), QSize(c.edge, c.edge));
        const QColor centre = picture.pixelColor(c.edge / 2, c.edge / 2);
        // A tolerance of 8 absorbs rounding in scaling and drawing, while the three colours differ
        // by far more than that.
        EXPECT_NEAR(centre.red(), c.expected.red(), 8);
        EXPECT_NEAR(centre.green(), c.expected.green(), 8);
        EXPECT_NEAR(centre.blue(), c.expected.blue(), 8);
    }
}
