#pragma once
// The launcher is always drawn dark: menus, tooltips and text fields too.
class QApplication;
void applyDarkAppearance(QApplication& app);
