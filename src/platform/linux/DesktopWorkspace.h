#pragma once
// The Linux workspace with what the desktop offers over its session bus: the
// file manager's own "show this item" (startup feedback on X11 is
// x11/X11DesktopWorkspace's).
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

class DesktopWorkspace : public LinuxWorkspace {
public:
    explicit DesktopWorkspace(SystemLog* log);
    ~DesktopWorkspace() override;
    // The item selected in the file manager (org.freedesktop.FileManager1),
    // else its folder opened.
    void revealInFileManager(const std::string& path) override;
};
