// The headless picture of the launcher: the veil, the page dots and the
// icons are where and as the layout says, read back from the PNG file.
#include <QImage>
#include <QPainter>

#include "LauncherUi.h"
#include "app/HeadlessPicture.h"
#include "model/IconCache.h"
#include "views/icons/IconImages.h"

using namespace testing_support;

namespace {
// Solid-colour PNG icons, so the centre of a drawn icon has a known colour.
void giveIcon(const fs::path& bundle, QColor colour) {
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(colour);
    fs::create_directories(bundle / "Contents" / "Resources");
    icon.save(QString::fromStdString((bundle / "Contents" / "Resources" / "Icon.png").string()));
    // Rewrite the Info.plist with the icon's name.
    writeFile(bundle / "Contents" / "Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>run</string>"
              "<key>CFBundleIconFile</key><string>Icon</string></dict></plist>");
}

// Source-over of a colour of opacity a on a premultiplied pixel.
QColor over(QColor top, double a, QColor under) {
    const double ua = under.alphaF(), ra = a + ua * (1 - a);
    auto ch = [&](double t, double u) { return (t * a + u * ua * (1 - a)) / ra; };
    return QColor::fromRgbF(float(ch(top.redF(), under.redF())), float(ch(top.greenF(), under.greenF())),
                            float(ch(top.blueF(), under.blueF())), float(ra));
}

void expectNear(QColor actual, QColor expected, int tolerance, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
    EXPECT_NEAR(actual.alpha(), expected.alpha(), tolerance);
}
}  // namespace

TEST(HeadlessPicture, VeilDotsAndIconsAreWhereTheLayoutSays) {
    StoreFixture f;
    const fs::path apps = f.dir / "Applications";
    for (int i = 0; i < 40; ++i) makeBundle(apps, "App " + std::to_string(100 + i));
    giveIcon(apps / "App 100.app", QColor(255, 0, 0));
    giveIcon(apps / "App 108.app", QColor(0, 0, 255));
    f.roots = {{apps.string(), 2}};
    LauncherStore& store = f.make();
    store.load();
    store.reload();
    LinuxWorkspace workspace;
    ui_test::TestViews views;
    views.iconSource.setProvider([&](const std::string& p) { return workspace.iconForFile(p); });

    const fs::path file = f.dir / "picture.png";
    ASSERT_EQ(renderLauncherPicture(store, views.services(), QSize(1440, 900), QString::fromStdString(file.string())), QString());
    QImage picture(QString::fromStdString(file.string()));
    ASSERT_EQ(picture.size(), QSize(1440, 900));

    const Layouter layout(store.metrics(), QSizeF(1440, 900));
    // The backdrop without a screen grab: the dark fill under the 0.22 black veil.
    const QColor backdrop = over(Qt::black, 0.22, QColor::fromRgbF(0.11f, 0.11f, 0.13f, 0.80f));
    expectNear(picture.pixelColor(3, 896), backdrop, 2, "backdrop and veil");

    // Two pages: the current dot at 0.95 white, the other at 0.35.
    const auto dots = layout.dots(2);
    expectNear(picture.pixelColor(dots[0].rect.center().toPoint()), over(Qt::white, 0.95, backdrop), 3, "current dot");
    expectNear(picture.pixelColor(dots[1].rect.center().toPoint()), over(Qt::white, 0.35, backdrop), 3, "other dot");

    // Icons in name order: cell 0 is App 100 (red), cell 8 App 108 (blue).
    auto iconCentre = [&](int index) {
        const QRectF cell = layout.pageCell(index).translated(layout.gridArea().topLeft());
        // The icon's place does not depend on the label's width.
        const QRectF icon = layout.iconRect().translated(cell.topLeft());
        return icon.center().toPoint();
    };
    expectNear(picture.pixelColor(iconCentre(0)), QColor(255, 0, 0), 2, "red icon in cell 0");
    expectNear(picture.pixelColor(iconCentre(8)), QColor(0, 0, 255), 2, "blue icon in cell 8");
    // Cell 1 has the generic icon: neither red nor blue there.
    EXPECT_NE(picture.pixelColor(iconCentre(1)), QColor(255, 0, 0));
}

TEST(HeadlessPicture, ScreenSizeArgument) {
    struct Case {
        const char* text;
        QSize size;
    };
    const Case cases[] = {{"1440x900", {1440, 900}}, {"800x600", {800, 600}}, {"7680x4320", {7680, 4320}},
                          {" 1280x800 ", {1280, 800}}, {"1440×900", {}},   {"x900", {}},
                          {"100x100", {}},               {"99999x900", {}}, {"", {}}};
    for (const Case& c : cases) EXPECT_EQ(parseScreenSize(QString::fromUtf8(c.text)), c.size) << c.text;
}
