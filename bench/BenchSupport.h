#pragma once
// A workspace that opens nothing, for stores measured without a desktop.
#include <memory>
#include <string>

#include "platform/Workspace.h"

class IdleWorkspace : public Workspace {
public:
    void openApplication(const std::string&, Completion completion) override {
        if (completion) completion(std::nullopt);
    }
    void startProgram(const ProgramStart&, Completion completion) override {
        if (completion) completion(std::nullopt);
    }
    void revealInFileManager(const std::string&) override {}
    std::shared_ptr<const IconImage> iconForFile(const std::string&) override { return nullptr; }
};
