#include "views/ViewEnvironment.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QStyle>

#include "views/icons/IconImages.h"

namespace {
// A title as a menu item shows it: on one line, no wider than a long name
// needs, an '&' shown as itself rather than marking a shortcut key.
QString menuItemText(const std::string& title, const QFontMetrics& metrics) {
    QString text = QString::fromStdString(title);
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    text = metrics.elidedText(text, Qt::ElideRight, 36 * metrics.averageCharWidth());
    return text.replace(u'&', QStringLiteral("&&"));
}

QIcon menuItemIcon(const std::string& icon, const QMenu* menu) {
    const int edge = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    const qreal ratio = menu->devicePixelRatio();
    QImage image = IconImages::themeIcon(icon, static_cast<int>(std::ceil(edge * ratio)));
    if (image.isNull()) return {};
    image.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(image));
}
}  // namespace

namespace {
// A right-click soon after the last one at the same spot (its menu closed with
// Escape, and asked for again) is a double click: the toolkit delivers its
// press, which opens the menu, then the double click, which reaches the menu
// just opened under the pointer and would close it again. A double click means
// nothing to a menu: it is dropped there.
class DoubleClicksIgnored : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::MouseButtonDblClick; }
};
}  // namespace

void ViewEnvironment::popUpOnFirstItem(QMenu* menu, const QPoint& screenPos) {
    const auto actions = menu->actions();
    const auto first = std::find_if(actions.begin(), actions.end(),
                                    [](QAction* a) { return !a->isSeparator() && a->isEnabled() && a->isVisible(); });
    popUp(menu, screenPos, first != actions.end() ? *first : nullptr);
}

void ViewEnvironment::popUp(const std::vector<TileMenuEntry>& entries, const QPoint& screenPos, bool onFirstItem) {
    auto* menu = new QMenu;
    const QFontMetrics metrics(menu->font());
    for (const TileMenuEntry& e : entries) {
        if (e.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuItemText(e.title, metrics));
        if (!e.icon.empty()) action->setIcon(menuItemIcon(e.icon, menu));
        auto run = e.action;
        QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    }
    if (onFirstItem) popUpOnFirstItem(menu, screenPos);
    else popUp(menu, screenPos);
}

void ViewEnvironment::popUp(QMenu* menu, const QPoint& screenPos, QAction* active) {
    if (openMenu) openMenu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->installEventFilter(new DoubleClicksIgnored(menu));
    if (menuClosed) QObject::connect(menu, &QMenu::aboutToHide, menu, menuClosed);
    openMenu = menu;
    menu->popup(screenPos);
    // Highlighted once shown: the toolkit tells assistive technology of the item then.
    if (active)
        QMetaObject::invokeMethod(
            menu, [menu = QPointer<QMenu>(menu), active = QPointer<QAction>(active)] {
                if (menu && active && menu->isVisible()) menu->setActiveAction(active);
            },
            Qt::QueuedConnection);
}
