#pragma once
// The window hints where the desktop takes none of its own (offscreen,
// macOS): activation through the toolkit, windows always composited.
#include "platform/WindowHints.h"

class QtWindowHints : public WindowHints {
public:
    explicit QtWindowHints(bool backingImageAfterResize) : backingImageAfterResize_(backingImageAfterResize) {}
    void applyLauncherHints(QWidget&) override {}
    void activateWith(QWidget& window, const QByteArray& token) override;
    bool windowsAreComposited() override { return true; }
    bool desktopPlacesWindows() const override { return false; }
    bool backingImageAfterResize() const override { return backingImageAfterResize_; }

private:
    bool backingImageAfterResize_;
};
