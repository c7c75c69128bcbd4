#pragma once
// The workspace on macOS, not written yet: every open reports that it cannot
// open anything, and no application has an icon of its own. Never built or
// tried here.
#include "formats/base/Text.h"
#include "platform/Workspace.h"

class MacWorkspace : public Workspace {
public:
    void openApplication(const std::string&, Completion completion) override { completion(unavailable()); }
    void startProgram(const ProgramStart&, Completion completion) override { completion(unavailable()); }
    void revealInFileManager(const std::string&) override {}
    std::shared_ptr<const IconImage> iconForFile(const std::string&) override { return nullptr; }

private:
    static std::string unavailable() { return text::localized("このシステムではアプリケーションを開けません"); }
};
