/*
 * Makes a line edit inside a graphics scene readable and editable through accessibility. Its
 * place, parent and focus come from the proxy that embeds it, its text from the edit itself;
 * without a proxy, parent and rectangle fall back to the plain widget's answers. Changes to the
 * text end in replaceText().
 */
#include "views/accessibility/FieldAccessible.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>

#include "views/FolderOverlay.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

QAccessibleInterface* FieldAccessible::parent() const {
    QGraphicsProxyWidget* p = proxy();
    if (!p) return QAccessibleWidget::parent();
    // Climbs to the nearest folder overlay, so a folder's field sits in that folder's dialog; a
    // field with no overlay above it goes directly under the view.
    for (QGraphicsItem* up = p->parentItem(); up; up = up->parentItem())
        if (auto* overlay = dynamic_cast<FolderOverlay*>(up)) return interfaceOf(overlay);
    return interfaceOf(viewOf(p));
}

QRect FieldAccessible::rect() const {
    QGraphicsProxyWidget* p = proxy();
    // The widget's own screen position knows nothing of the scene's transforms, so the proxy's
    // rectangle is mapped instead.
    return p ? screenRect(p, p->boundingRect()) : QAccessibleWidget::rect();
}

QString FieldAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        // An unset property converts to an empty string, which selects the placeholder.
        const QString name = edit()->property(fieldNameProperty).toString();
        return name.isEmpty() ? edit()->placeholderText() : name;
    }
    if (t == QAccessible::Value) return edit()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::State FieldAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // Its own window is never the active one: the focus is its proxy's in the scene.
    s.focusable = true;
    if (proxy() && proxy()->hasFocus()) s.focused = true;
    if (edit()->isReadOnly()) s.readOnly = true;
    else s.editable = true;
    s.selectableText = true;
    return s;
}

void FieldAccessible::setText(QAccessible::Text t, const QString& s) {
    // The range from 0 to the full length swaps the whole value; other kinds of text are ignored.
    if (t == QAccessible::Value) replaceText(0, characterCount(), s);
}

void* FieldAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void FieldAccessible::selection(int i, int* start, int* end) const {
    *start = *end = 0;
    // A line edit has at most one selection, so an index other than 0 gets the empty range 0 to 0.
    if (i != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = *start + static_cast<int>(edit()->selectedText().size());
}

QString FieldAccessible::attributes(int offset, int* start, int* end) const {
    *start = *end = offset;
    return {};
}

void FieldAccessible::replaceText(int start, int end, const QString& text) {
    // insert() replaces whatever is selected: on "abcdef", replaceText(1, 3, "X") selects "bc" and
    // leaves "aXdef". With start equal to end nothing is selected and the text goes in at start;
    // an empty text deletes the range.
    edit()->setSelection(start, end - start);
    edit()->insert(text);
}

}  // namespace a11y
