// The bottom hint (selection banner, reorder button) against the last row's
// labels and genre lines and the page dots, on every screen size the grid is
// laid out for.
#include <QGraphicsScene>
#include <QAccessible>
#include <QPainter>
#include <functional>
#include <set>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "StoreTestHelpers.h"
#include "views/PageNotices.h"

using namespace testing_support;

namespace {

QString describe(QRectF r) {
    return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

TEST(BottomHint, CoversNoLabelNorGenreLineAndLeavesTheDotsInSight) {
    const QSize screens[] = {{1920, 1080}, {1024, 600}, {3840, 2160}, {1024, 768},
                             {1280, 800},  {1440, 900}, {1512, 982},  {2560, 1440}};
    struct Order {
        SortOrder order;
        bool selection;  // the banner; else the reorder button
    };
    const Order orders[] = {{SortOrder::custom, true},
                            {SortOrder::name, false},
                            {SortOrder::created, false},
                            {SortOrder::genre, false}};
    for (const QSize screen : screens) {
        for (const Order& o : orders) {
            SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " order " +
                         std::to_string(static_cast<int>(o.order)));
            StoreFixture f;
            LauncherStore& store = f.make();
            store.prepareForShow(screen.width(), screen.height());
            // Two pages, so that the dots show; long names and categories fill the labels and genre lines.
            std::vector<AppInfo> infos;
            std::vector<LaunchItem> items;
            for (int i = 0; i < 40; ++i) {
                infos.push_back(store_test::appNamed("Application " + std::to_string(100 + i),
                                                     std::string(i % 2 ? "ゲーム" : "Utility")));
                items.push_back(LaunchItem::app(infos.back().path));
            }
            store_seed::install(f, store_test::table(infos));
            store_seed::items(store, items);
            store.setSortOrder(o.order);
            if (o.selection) store_seed::selected(store, std::set<std::string>{items[0].id(), items[34].id()});

            ui_test::TestViews views;
            QGraphicsScene scene;
            scene.setItemIndexMethod(QGraphicsScene::NoIndex);
            auto* root = new LauncherRootView(store, views.services());
            scene.addItem(root);
            root->setViewport(QSizeF(screen));
            store.setVisible(true);
            root->syncNow();
            views.animator.finishAll();
            root->syncNow();

            const Layouter& layout = root->layout();
            const QString expected = o.selection ? "2個を選択中 ・ Escで解除" : "ドラッグで並べ替える";
            ASSERT_EQ(root->pagesView()->bottomHintText(), expected);
            BottomHint* hint = root->pagesView()->bottomHint();
            const QRectF hintRect = hint->mapRectToScene(hint->boundingRect());

            // The last row of the page in view: every label and, in the genre order, every genre line.
            const auto pages = store.pages();
            double textBottom = 0;
            bool specPlaceCovers = false;
            const QRectF area = layout.gridArea();
            const QRectF specPlace(hintRect.left(), area.bottom() - 4 - hintRect.height(), hintRect.width(),
                                   hintRect.height());
            for (std::size_t i = 28; i < 35; ++i) {
                auto* tile = dynamic_cast<TileView*>(root->pagesView()->tile(pages[0][i].id()));
                ASSERT_TRUE(tile);
                std::vector<QRectF> texts = {tile->mapRectToScene(layout.labelRect(tile->labelWidth()))};
                if (o.order == SortOrder::genre) texts.push_back(tile->mapRectToScene(layout.genreLineRect()));
                for (const QRectF& text : texts) {
                    EXPECT_FALSE(hintRect.intersects(text))
                        << "hint " << describe(hintRect).toStdString() << " covers " << describe(text).toStdString();
                    textBottom = std::max(textBottom, text.bottom());
                    specPlaceCovers = specPlaceCovers || specPlace.intersects(text);
                }
            }
            // It moves only as far as it must: at its place 4 points above the
            // grid area's bottom where that is clear, else just under the texts.
            if (!specPlaceCovers)
                EXPECT_EQ(hintRect, specPlace);
            else
                EXPECT_LT(hintRect.top() - textBottom, 1.0);

            // The dots: inside their strip and the screen, clear of the hint with their click squares.
            const auto dots = root->pageDots()->shownDots();
            ASSERT_EQ(dots.size(), 2u);
            for (const PageDot& dot : dots) {
                const QRectF hit = root->mapRectToScene(Layouter::dotHitRect(dot.rect));
                EXPECT_FALSE(hintRect.intersects(hit)) << "dot " << describe(hit).toStdString();
                EXPECT_TRUE(layout.dotsStrip().contains(root->mapRectToScene(dot.rect)));
            }

            // Drawn whole, not cut off at the grid area's edge: its capsule is
            // lighter than the backdrop just under it.
            QImage image(screen, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            scene.render(&p, QRectF(QPointF(0, 0), QSizeF(screen)), QRectF(QPointF(0, 0), QSizeF(screen)));
            p.end();
            const int x = static_cast<int>(hintRect.center().x()) + 20;
            const QColor inside = image.pixelColor(x, static_cast<int>(hintRect.bottom()) - 3);
            const QColor under = image.pixelColor(x, static_cast<int>(hintRect.bottom()) + 2);
            EXPECT_GT(inside.lightness(), under.lightness() + 10)
                << "inside " << inside.lightness() << ", under " << under.lightness();
        }
    }
}

TEST(PageDots, HundredsOfPagesStayInsideTheGridAndEveryPageIsReachedByClicks) {
    // 287 pages, as 10,000 applications make: one application on each, gaps between.
    const std::vector<std::string> names = ui_test::appNames(287);
    ui_test::LauncherUi probe({});
    std::vector<LaunchItem> arrangement;
    for (int page = 0; page < 287; ++page) {
        arrangement.push_back(LaunchItem::app(probe.path(names[static_cast<std::size_t>(page)])));
        for (int i = 1; i < 35 && page < 286; ++i) arrangement.push_back(LaunchItem::gap(Uuid::random()));
    }
    ui_test::LauncherUi ui(names, &arrangement);
    ui.show();
    const int pages = static_cast<int>(ui.store().pageCount());
    ASSERT_EQ(pages, 287);
    ASSERT_EQ(ui.root()->pageDots()->count(), pages);
    const Layouter& layout = ui.root()->layout();
    const QRectF grid = layout.gridFrame().translated(layout.gridArea().topLeft());

    // Clicking the right edge dot of the window again and again reaches the last page, then the left one the first.
    std::set<int> reached = {ui.store().page()};
    for (int direction : {+1, -1}) {
        for (int clicks = 0; clicks < 40; ++clicks) {
            const auto dots = ui.root()->pageDots()->shownDots();
            ASSERT_GE(dots.size(), 2u);
            for (const PageDot& dot : dots) {
                EXPECT_GE(Layouter::dotHitRect(dot.rect).left(), grid.left());
                EXPECT_LE(Layouter::dotHitRect(dot.rect).right(), grid.right());
            }
            const PageDot& edge = direction > 0 ? dots.back() : dots.front();
            if (edge.page == ui.store().page()) break;
            // Every dot shown turns to its page: the edge dot's page is the one reached.
            ui.click(ui.sceneToWindow(edge.rect.center()));
            EXPECT_EQ(ui.store().page(), edge.page);
            for (const PageDot& dot : dots) reached.insert(dot.page);
        }
        EXPECT_EQ(ui.store().page(), direction > 0 ? pages - 1 : 0);
    }
    EXPECT_EQ(static_cast<int>(reached.size()), pages) << "every page's dot was on the screen at some point";

    // The accessible side: a tab for every page; those outside the window are off the screen, yet pressable.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(ui.window());
    ASSERT_TRUE(window);
    std::function<QAccessibleInterface*(QAccessibleInterface*)> findTabs = [&](QAccessibleInterface* node) -> QAccessibleInterface* {
        if (node->role() == QAccessible::PageTabList) return node;
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* found = findTabs(node->child(i))) return found;
        return nullptr;
    };
    QAccessibleInterface* tabs = findTabs(window);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->childCount(), pages);
    QAccessibleInterface* last = tabs->child(pages - 1);
    EXPECT_TRUE(last->state().offscreen);
    EXPECT_TRUE(last->rect().isEmpty());
    EXPECT_FALSE(tabs->child(1)->state().offscreen);
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ui.settle();
    EXPECT_EQ(ui.store().page(), pages - 1);
    EXPECT_FALSE(last->state().offscreen);
    EXPECT_FALSE(last->rect().isEmpty());
}
