/*
 * Makes the input method query a line edit again when its caret, selection, text, composition or
 * focus changes. Signals from the edit pass the notice on at once, while focus and composition
 * events caught by the filter pass it on through the event queue.
 */
#include "views/InputMethodCaret.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPointer>

namespace {

void tell(QLineEdit* edit, Qt::InputMethodQueries queries) {
    if (edit->hasFocus()) QGuiApplication::inputMethod()->update(queries);
}

class CaretWatch : public QObject {
public:
    explicit CaretWatch(QLineEdit* edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn: post(Qt::ImQueryAll); break;
        // The composition moves the caret once the field has taken it in.
        case QEvent::InputMethod: post(Qt::ImQueryInput); break;
        default: break;
        }
        return false;
    }

private:
    void post(Qt::InputMethodQueries queries) {
        // A filter sees the event before the edit does, so asking at once would let the input
        // method read the state from before it.
        QMetaObject::invokeMethod(
            this, [edit = QPointer<QLineEdit>(edit_), queries] { if (edit) tell(edit, queries); }, Qt::QueuedConnection);
    }
    QLineEdit* edit_;
};

}  // namespace

namespace input_method {

void followCaret(QLineEdit* edit) {
    edit->installEventFilter(new CaretWatch(edit));
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [edit] { tell(edit, Qt::ImQueryInput); });
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [edit] { tell(edit, Qt::ImQueryInput); });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { tell(edit, Qt::ImQueryInput); });
}

}  // namespace input_method
