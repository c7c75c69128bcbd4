// Icons named by a desktop entry come from the desktop's icon theme on every
// platform plugin, the headless picture's offscreen one included.
#include <gtest/gtest.h>

#include <QImage>

#include "TestSupport.h"
#include "views/IconImages.h"

using namespace testing_support;

TEST(IconThemeImages, ANameFoundOnlyInTheFixtureThemeIsDrawnOffscreen) {
    TempDir dir;
    const fs::path icons = dir.path() / "share/icons";
    // The icon directory has to be listed in the index, since a theme lookup searches the
    // directories named there.
    writeFile(icons / "hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    // Inherits hicolor, though the first icon below exists in hicolor alone.
    writeFile(icons / "Fixture/index.theme",
              "[Icon Theme]\nName=Fixture\nInherits=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n");
    fs::create_directories(icons / "hicolor/48x48/apps");
    fs::create_directories(icons / "Fixture/48x48/apps");
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(QColor(220, 20, 20));
    ASSERT_TRUE(red.save(QString::fromStdString((icons / "hicolor/48x48/apps/tilora-fixture-red.png").string())));
    QImage blue(48, 48, QImage::Format_ARGB32);
    blue.fill(QColor(20, 20, 220));
    // The same name is blue in Fixture and red in hicolor, so the colour of the result tells which
    // theme answered.
    ASSERT_TRUE(blue.save(QString::fromStdString((icons / "Fixture/48x48/apps/tilora-fixture-both.png").string())));
    ASSERT_TRUE(red.save(QString::fromStdString((icons / "hicolor/48x48/apps/tilora-fixture-both.png").string())));
    writeFile(dir.path() / "config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Fixture\n");

    // Kept to put the process back as it was, since the environment is shared with the tests that
    // run later.
    const QByteArray oldData = qgetenv("XDG_DATA_DIRS"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((dir.path() / "share").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.path() / "config").string()));
    // Called after the variables are set, so that the lookups below go to the fixture's folders.
    IconImages::useDesktopIconTheme(true);

    // All three lookups finish before the environment is restored, and the assertions come after
    // that, so a failing one cannot leave the fixture's paths in force.
    const QImage onlyInHicolor = IconImages::themeIcon("tilora-fixture-red", 48);
    const QImage inBoth = IconImages::themeIcon("tilora-fixture-both", 48);
    const QImage missing = IconImages::themeIcon("tilora-fixture-none", 48);

    qputenv("XDG_DATA_DIRS", oldData);
    // A null array means the variable was unset, which differs from set but empty.
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    IconImages::useDesktopIconTheme(true);

    ASSERT_FALSE(onlyInHicolor.isNull()) << "hicolor is the fallback of every theme";
    EXPECT_GT(onlyInHicolor.pixelColor(24, 24).red(), 200);
    ASSERT_FALSE(inBoth.isNull());
    EXPECT_GT(inBoth.pixelColor(24, 24).blue(), 200) << "the configured theme comes before hicolor";
    EXPECT_TRUE(missing.isNull()) << "a name no theme has gets no image (the generic icon is drawn instead)";
}
