// Starting a bundle on Linux: its Contents/MacOS/<CFBundleExecutable>, detached.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"

using namespace testing_support;

namespace {
// Checks for the file up to 200 times, 10 ms apart, so a file that never appears costs about 2 s.
// The last check decides the result. Only existence counts; the content is not looked at.
bool waitFor(const fs::path& p) {
    for (int i = 0; i < 200 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}
}  // namespace

TEST(LinuxWorkspace, StartsTheBundleExecutableDetached) {
    TempDir dir;
    fs::path bundle = makeBundle(dir.path(), "Recorder");
    fs::path marker = dir / "ran";
    // The script drops the standard streams it inherited, so its 5 s sleep does not hold a pipe of
    // the test runner open. It writes `$0`, the path it was started by, into the marker.
    writeFile(bundle / "Contents/MacOS/run", "#!/bin/sh\nexec >/dev/null 2>&1 </dev/null\necho \"$0\" > '" + marker.string() + "'\nsleep 5\n");
    ::chmod((bundle / "Contents/MacOS/run").c_str(), 0755);

    LinuxWorkspace workspace;
    // The outer optional tells whether the callback ran, the inner one holds the error text and is
    // empty on success.
    std::optional<std::optional<std::string>> result;
    const auto start = std::chrono::steady_clock::now();
    // The callback writes to a local by reference and the result is read straight after, so it has
    // to run before the call returns.
    workspace.openApplication(bundle.string(), [&](const std::optional<std::string>& e) { result = e; });
    // Detached: the call does not wait for the program (which sleeps 5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value()) << **result;
    ASSERT_TRUE(waitFor(marker));
    EXPECT_NE(readFile(marker).find("Contents/MacOS/run"), std::string::npos);
}

TEST(LinuxWorkspace, ReportsFailuresWithTheSystemsText) {
    TempDir dir;
    struct Case {
        const char* name;
        // A function rather than a path, so each bundle is made just before it is opened. All
        // cases share one directory and therefore need different names.
        std::function<fs::path()> make;
        const char* expected;
    };
    const Case cases[] = {
        {"missing bundle", [&] { return dir / "Gone.app"; }, "Gone.app"},
        {"no executable file", [&] { return makeBundle(dir.path(), "Empty"); }, "No such file or directory"},
        {"not executable",
         [&] {
             auto b = makeBundle(dir.path(), "Plain");
             // Mode 0644 has no execute bit at all, so even root is refused.
             writeFile(b / "Contents/MacOS/run", "data");
             ::chmod((b / "Contents/MacOS/run").c_str(), 0644);
             return b;
         },
         "Permission denied"},
        {"no Info.plist",
         [&] {
             fs::create_directories(dir / "Bare.app/Contents");
             return dir / "Bare.app";
         },
         "Bare.app"},
        {"link to itself",
         [&] {
             fs::create_symlink(dir / "Loop.app", dir / "Loop.app");
             return dir / "Loop.app";
         },
         "Loop.app"},
        {"executable escaping the bundle", [&] { return makeBundle(dir.path(), "Sly", std::nullopt, PlistForm::xml, "../../x"); },
         "Sly.app"},
    };
    LinuxWorkspace workspace;
    for (const auto& c : cases) {
        std::optional<std::string> error;
        bool called = false;
        workspace.openApplication(c.make().string(), [&](const std::optional<std::string>& e) {
            called = true;
            error = e;
        });
        // Tells a callback that never ran from one that ran without an error. Both assertions must
        // come before `*error` is read.
        ASSERT_TRUE(called) << c.name;
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_NE(error->find(c.expected), std::string::npos) << c.name << ": " << *error;
    }
}

TEST(LinuxWorkspace, IconIsTheFileNamedByTheBundle) {
    TempDir dir;
    fs::path bundle = dir / "Painter.app";
    writeFile(bundle / "Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIconFile</key>"
              "<string>AppIcon</string></dict></plist>");
    // The bundle names the icon without an extension, so the lookup has to find the `.png` itself.
    // The bytes are no real image; only the path is compared.
    writeFile(bundle / "Contents/Resources/AppIcon.png", "png");
    auto iconFile = [](const fs::path& p) {
        // The deduced return type is a value, so the file name is copied out before the temporary
        // image goes away. An image of another type makes the cast throw.
        return dynamic_cast<const IconFileImage&>(*LinuxWorkspace().iconForFile(p.string())).file;
    };
    EXPECT_EQ(iconFile(bundle), (bundle / "Contents/Resources/AppIcon.png").string());
    // No icon named, or no such file: the generic icon.
    EXPECT_EQ(iconFile(makeBundle(dir.path(), "Plain")), "");
    EXPECT_EQ(iconFile(dir / "Missing.app"), "");
}
