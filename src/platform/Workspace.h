#pragma once
// The desktop's workspace: open applications, reveal files, icons.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An icon as the platform hands it out; the views know how to draw it.
class IconImage {
public:
    virtual ~IconImage() = default;
};

// Points at the image file that holds an application's icon (empty: the
// generic application icon).
class IconFileImage : public IconImage {
public:
    explicit IconFileImage(std::string file) : file(std::move(file)) {}
    const std::string file;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    // Completion gets an error description, or nothing on success. It may be
    // called before openApplication returns.
    using Completion = std::function<void(const std::optional<std::string>& error)>;
    virtual void openApplication(const std::string& path, Completion completion) = 0;
    virtual void revealInFileManager(const std::string& path) = 0;
    // The icon of the file at path; a generic icon when there is none.
    virtual std::shared_ptr<const IconImage> iconForFile(const std::string& path) = 0;
};

// Linux: an application bundle is started by running
// Contents/MacOS/<CFBundleExecutable>, detached from this process.
class LinuxWorkspace : public Workspace {
public:
    void openApplication(const std::string& path, Completion completion) override;
    void revealInFileManager(const std::string& path) override;
    std::shared_ptr<const IconImage> iconForFile(const std::string& path) override;

    // Starts argv[0] detached (new session, no wait). Returns an error text.
    static std::optional<std::string> spawnDetached(const std::vector<std::string>& argv);
};
