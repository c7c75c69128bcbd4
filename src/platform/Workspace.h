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

// Names an icon of the desktop's icon theme, or an image file anywhere
// (an absolute path): the icon of a desktop entry.
class ThemeIconImage : public IconImage {
public:
    explicit ThemeIconImage(std::string icon) : icon(std::move(icon)) {}
    const std::string icon;
};

// A program to start, as the model worked it out from a desktop entry: the
// argument list (argv[0] an absolute path), the folder to run it in (empty:
// the home folder) and what the desktop's startup feedback needs.
struct ProgramStart {
    std::vector<std::string> argv;
    std::string workingDirectory;
    bool startupNotify = false;  // the program tells the desktop when it is up
    std::string name, icon, wmClass, applicationId;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    // Completion gets an error description, or nothing on success. It may be
    // called before the call returns.
    using Completion = std::function<void(const std::optional<std::string>& error)>;
    // Opens the application bundle at path (a desktop entry's program is
    // worked out by the model and comes through startProgram).
    virtual void openApplication(const std::string& path, Completion completion) = 0;
    // Starts a program, detached from this process.
    virtual void startProgram(const ProgramStart& program, Completion completion) = 0;
    virtual void revealInFileManager(const std::string& path) = 0;
    // The icon of the file at path; a generic icon when there is none.
    virtual std::shared_ptr<const IconImage> iconForFile(const std::string& path) = 0;
    // Opens a web address in the default browser; a workspace that cannot ignores it.
    virtual void openURL(const std::string& url) { (void)url; }
};

// Linux: an application bundle is started by running
// Contents/MacOS/<CFBundleExecutable>; a program by running its argument
// list directly, without a shell. Both detached from this process, in the
// program's folder or the user's home.
class SystemLog;
class ActivationTokens;

class LinuxWorkspace : public Workspace {
public:
    // log: where a reveal or an address that nothing can open is told; none: nowhere.
    explicit LinuxWorkspace(SystemLog* log = nullptr);
    ~LinuxWorkspace() override;
    // Every program it starts gets a token of these (the display server's
    // activation tokens; none by default), as XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID.
    void useActivationTokens(std::unique_ptr<ActivationTokens> tokens);
    void openApplication(const std::string& path, Completion completion) override;
    void startProgram(const ProgramStart& program, Completion completion) override;
    void revealInFileManager(const std::string& path) override;
    std::shared_ptr<const IconImage> iconForFile(const std::string& path) override;
    // Through the desktop's opener.
    void openURL(const std::string& url) override;

    // Starts argv[0] (a path) detached (new session, no wait), in folder
    // workingDirectory (the home folder when empty), with the launcher's
    // environment less its own startup identities, plus extraEnvironment
    // ("NAME=value"). The program gets /dev/null for its standard streams,
    // no other descriptor, an empty signal mask and default signal actions.
    // Returns an error text.
    static std::optional<std::string> spawnDetached(const std::vector<std::string>& argv,
                                                    const std::string& workingDirectory = {},
                                                    const std::vector<std::string>& extraEnvironment = {});
    // A variable the launcher set for itself alone: the programs it starts
    // get the environment without it. Before the first start, on one thread.
    static void leaveOutOfPrograms(const std::string& name);

protected:
    // The startup feedback of a launch: the variable and value handed to the
    // program. Nothing: the desktop gives no feedback here.
    struct StartupRequest {
        std::string name, icon, binary, wmClass, applicationId;
    };
    struct StartupIdentity {
        std::string variable, value;
    };
    virtual std::optional<StartupIdentity> beginStartup(const StartupRequest&) { return std::nullopt; }
    // The launch failed: the feedback it began ends.
    virtual void cancelStartup(const StartupIdentity&) {}
    // Opens target (a folder or an address) with the desktop's opener; false
    // and the failure told when there is none or it cannot start.
    bool openWithOpener(const std::string& target, const std::string& what);

private:
    // Asks for an activation token when there is a source, then starts.
    void withActivation(const std::string& applicationId, std::function<void(std::vector<std::string>)> start);
    void startWith(const ProgramStart& program, std::vector<std::string> extra, const Completion& completion);
    SystemLog* log_;
    std::unique_ptr<ActivationTokens> tokens_;
};
