// The launcher in English: every text it draws is an entry of the English
// table, and without a table every such text is a key of that table (the
// Japanese). The texts are caught as the scene paints them (the tiles' labels
// are drawn into cached pictures first, and are not seen here).
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPainter>
#include <QHash>
#include <QSet>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "app/HeadlessPicture.h"
#include "formats/base/Files.h"
#include "formats/base/Translations.h"
#include "views/LauncherRootView.h"

using namespace testing_support;

namespace {

// A paint device that keeps the text of every text item drawn on it.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    // Painting asks a const device for its engine, and the engine has to collect the runs, which
    // is why the member is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    // Runs drawn one after another on one baseline are one text (a text is
    // painted in runs of one script and font); symbols and blanks are left out.
    QStringList texts() const {
        QStringList joined;
        // Far away from any real position, so the first run cannot be taken for a continuation.
        QPointF end(-1e9, -1e9);
        for (const auto& run : engine_.runs) {
            // A run that starts at (10, 20) and is 30 wide ends at (40, 20). One starting at
            // (40.4, 20) is joined to it; one at (45, 20), or on another baseline, begins a new
            // text.
            const bool continues = !joined.isEmpty() && qAbs(run.at.y() - end.y()) < 0.5 && qAbs(run.at.x() - end.x()) < 1.0;
            if (continues) joined.back() += run.text;
            else joined << run.text;
            end = run.at + QPointF(run.width, 0);
        }
        QStringList texts;
        for (const QString& text : joined) {
            const QString t = text.trimmed();
            // U+E000 to U+F8FF is Unicode's private use area, where icon fonts keep their glyphs.
            // Only the first character is looked at, so a text that begins with such a glyph is
            // left out as a whole.
            const bool symbol = !t.isEmpty() && t.at(0).unicode() >= 0xe000 && t.at(0).unicode() <= 0xf8ff;
            if (!t.isEmpty() && !symbol) texts << t;
        }
        return texts;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt asks for the ratio a second time as a scaled integer; it has to agree with the plain
        // value of 1 above.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    struct Engine : QPaintEngine {
        // Claims every feature, so that QPainter passes its calls on as they are instead of
        // emulating some of them, which could turn text into something else before it gets here.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            // The position is mapped to device coordinates, since each scene item paints in its
            // own; only then can the runs of different items be compared in texts().
            runs.push_back({state->transform().map(at), item.width(), item.text()});
        }
        Type type() const override { return QPaintEngine::User; }
        struct Run {
            QPointF at;
            qreal width;
            QString text;
        };
        std::vector<Run> runs;
    };
    QSize size_;
    mutable Engine engine_;
};

QStringList drawnTexts(LauncherStore& store, ViewServices services, QSize screen) {
    TextRecorder device(screen);
    QPainter p(&device);
    paintLauncher(store, services, screen, p);
    p.end();
    return device.texts();
}

struct TableGuard {
    // Goes back to no table even when an ASSERT leaves the test early; the table is global, and
    // later tests in the same process expect the Japanese texts.
    ~TableGuard() { translations::use({}); }
};

}  // namespace

TEST(EnglishLauncher, EveryTextTheSceneDrawsIsFromTheTable) {
    auto read = files::readWhole(fs::path(TILORA_LOCALE_DIR) / "en/LC_MESSAGES/tilora.mo", 1 << 20);
    ASSERT_EQ(read.status, files::ReadStatus::ok) << TILORA_LOCALE_DIR;
    auto english = translations::parseMo(read.data);
    ASSERT_TRUE(english);
    QSet<QString> keys, values;
    QHash<QString, QString> keyOf;  // the Japanese of an English text
    for (const auto& [key, value] : *english) {
        keys << QString::fromStdString(key);
        values << QString::fromStdString(value);
        // If two keys share one English text, the later one replaces the earlier.
        keyOf.insert(QString::fromStdString(value), QString::fromStdString(key));
    }
    TableGuard guard;

    struct State {
        const char* what;
        SortOrder order;
        bool favouritesOnly;
        QStringList expected;  // in English
    };
    const std::vector<State> states = {
        {"by genre", SortOrder::genre, false, {"Search", "Genre", "Drag to rearrange"}},
        {"by date", SortOrder::created, false, {"Created", "Drag to rearrange"}},
        {"no favourites", SortOrder::custom, true, {"No favourites yet", "Right-click an app (or press the Menu key or Shift+F10) and choose “Add to Favourites”"}},
    };
    for (const QSize screen : {QSize(1366, 768), QSize(2560, 1440)})
        for (const State& state : states)
            for (bool inEnglish : {false, true}) {
                SCOPED_TRACE(std::string(state.what) + (inEnglish ? " in English at " : " in Japanese at ") +
                             std::to_string(screen.width()));
                // Set before the store and the views exist, so that a text put together while they
                // are built or loaded is in the right language too.
                translations::use(inEnglish ? *english : translations::Table{});
                StoreFixture f;
                const fs::path apps = f.dir / "Applications";
                makeBundle(apps, "Editor", "public.app-category.developer-tools");
                makeBundle(apps, "Painter", "public.app-category.graphics-design");
                // The third bundle has no category, so sorting by genre must also cope with an
                // application that names none, and any heading drawn for it is checked against the
                // table.
                makeBundle(apps, "Plain");
                f.roots = {{apps.string(), 2}};
                LauncherStore& store = f.make();
                store.load();
                store.reload();
                store.setSortOrder(state.order);
                store_seed::favoritesOnly(store, state.favouritesOnly);
                ui_test::TestViews views;
                const QStringList texts = drawnTexts(store, views.services(), screen);
                for (const QString& text : texts) {
                    // Catches a text that skipped the translation: in English it would turn up as
                    // Japanese, and without a table it would turn up as something that is not a
                    // key.
                    EXPECT_TRUE(inEnglish ? values.contains(text) : keys.contains(text))
                        << "'" << text.toStdString() << "' in " << texts.join(" | ").toStdString();
                }
                for (const QString& text : state.expected) {
                    // An expected text missing from the table gives an empty string here. The
                    // recorder never returns blanks, so that fails the check instead of passing
                    // unnoticed.
                    const QString shown = inEnglish ? text : keyOf.value(text);
                    EXPECT_TRUE(texts.contains(shown)) << shown.toStdString() << " in " << texts.join(" | ").toStdString();
                }
            }
}
