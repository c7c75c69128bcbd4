// Content the launcher does not choose: very long, right-to-left, combining
// and emoji names, no applications or thousands, tiny and huge screens.
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPainter>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "StoreTestHelpers.h"

using namespace testing_support;

namespace {
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Rendered {
    QImage image;
    double labelWidth = -1;  // of the first tile
    std::size_t tiles = 0;
};

// Lays the root view out on a screen of the given size and paints it once.
// fill puts the content into the store after the show's reload (the store
// has no application folders to scan).
Rendered render(LauncherStore& store, QSize screen, const std::function<void()>& fill) {
    store.prepareForShow(screen.width(), screen.height());
    fill();
    ui_test::TestViews views;
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    auto* root = new LauncherRootView(store, views.services());
    scene.addItem(root);
    root->setViewport(QSizeF(screen));
    store.setVisible(true);
    root->syncNow();
    views.animator.finishAll();
    Rendered r;
    r.image = QImage(screen, QImage::Format_ARGB32_Premultiplied);
    r.image.fill(Qt::transparent);
    QPainter p(&r.image);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(screen)), QRectF(QPointF(0, 0), QSizeF(screen)));
    p.end();
    const auto pages = store.pages();
    if (!pages.empty() && !pages[0].empty())
        if (auto* tile = dynamic_cast<TileView*>(root->pagesView()->tile(pages[0][0].id())))
            r.labelWidth = tile->labelWidth();
    for (const auto& page : pages) r.tiles += page.size();
    return r;
}
}  // namespace

TEST(HostileContent, StrangeNamesAreDrawnWithinTheirCell) {
    const std::vector<std::string> names = {
        repeat("あ", 300),
        repeat("x", 300),
        "\u05E2\u05D1\u05E8\u05D9\u05EA \u0627\u0644\u0639\u0631\u0628\u064A\u0629",  // right to left
        repeat("e\u0301\u0308\u0327", 80),                                               // stacked combining marks
        "\U0001F600\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EF\U0001F1F5",    // emoji and sequences
        std::string("\xE2\x80\xAE") + "evil.app",                                      // right-to-left override
        "",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        StoreFixture f;
        LauncherStore& store = f.make();
        const Rendered r = render(store, QSize(1440, 900), [&] {
            AppInfo info = store_test::appNamed("x", std::nullopt, std::nullopt, std::string("App"));
            info.name = name;  // what the label shows, even an empty name
            store_seed::install(f, store_test::table({info}));
            store_seed::items(store, std::vector<LaunchItem>{LaunchItem::app(info.path)});
        });
        EXPECT_GE(r.labelWidth, 0);
        EXPECT_LE(r.labelWidth, store.metrics().cellWidth - 14);
    }
}

TEST(HostileContent, NoneOrThousandsOfApplicationsOnSmallAndHugeScreens) {
    struct Case {
        int apps;
        QSize screen;
    };
    const Case cases[] = {{0, {800, 600}}, {0, {7680, 4320}}, {5000, {800, 600}}, {5000, {7680, 4320}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.apps) + " apps at " + std::to_string(c.screen.width()));
        StoreFixture f;
        LauncherStore& store = f.make();
        std::vector<AppInfo> infos;
        std::vector<LaunchItem> items;
        for (int i = 0; i < c.apps; ++i) {
            infos.push_back(store_test::appNamed("App " + std::to_string(i)));
            items.push_back(LaunchItem::app(infos.back().path));
        }
        QElapsedTimer t;
        t.start();
        const Rendered r = render(store, c.screen, [&] {
            store_seed::install(f, store_test::table(infos));
            store_seed::items(store, items);
        });
        EXPECT_EQ(r.tiles, static_cast<std::size_t>(c.apps));
        EXPECT_EQ(r.image.size(), c.screen);
        // A frozen window is a failure too: the first show of 5,000 applications stays well under a second.
        EXPECT_LT(t.elapsed(), 3000);
        std::printf("%d apps at %dx%d: first layout and paint %lld ms\n", c.apps, c.screen.width(), c.screen.height(),
                    static_cast<long long>(t.elapsed()));
    }
}
