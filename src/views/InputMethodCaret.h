#pragma once
// A line edit in a graphics-scene proxy is not the application's focus
// object (the view is), so its caret moves never reach the input method:
// its candidate window would open at the screen's corner. The view already
// answers the input method's queries through the proxy, in its own
// coordinates; this tells the input method to ask again whenever the
// field's caret, text or composition changes and when it takes the focus.
class QLineEdit;

namespace input_method {
void followCaret(QLineEdit* edit);
}
