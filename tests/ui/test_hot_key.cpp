// The hot key's seam: registration status, the one log line of a refusal,
// the action deferred to the next turn of the main queue, release on
// destruction. The system's service is a fake here; the X11 grab is tested
// end to end and the portal against a fake portal.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "window/HotKey.h"

namespace {

// What the fake service saw, kept beyond the service's life.
struct Registration {
    std::uint32_t keyCode = 0, modifiers = 0;
    std::function<void()> pressed;
    std::function<void(int)> failedLater;
    bool released = false;
};

class FakeService : public HotKeyService {
public:
    FakeService(std::shared_ptr<Registration> seen, int status) : seen_(std::move(seen)), status_(status) {}
    ~FakeService() override { seen_->released = true; }
    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                       std::function<void(int)> failedLater) override {
        seen_->keyCode = keyCode;
        seen_->modifiers = modifiers;
        seen_->pressed = std::move(pressed);
        seen_->failedLater = std::move(failedLater);
        return status_;
    }

private:
    std::shared_ptr<Registration> seen_;
    int status_;
};

struct HotKeyFixture {
    ManualScheduler scheduler;
    MemoryLog log;
    std::shared_ptr<Registration> seen = std::make_shared<Registration>();
    int actions = 0;
    std::unique_ptr<HotKey> make(int status) {
        return std::make_unique<HotKey>(HotKey::spaceKey, HotKey::optionModifier, [this] { ++actions; }, scheduler,
                                        log, std::make_unique<FakeService>(seen, status));
    }
};

TEST(HotKey, RegistersOptionSpaceAndDefersEachPressToTheNextTurn) {
    HotKeyFixture f;
    auto hotKey = f.make(0);
    EXPECT_TRUE(hotKey->isRegistered());
    EXPECT_EQ(f.seen->keyCode, 49u);
    EXPECT_EQ(f.seen->modifiers, 2048u);
    EXPECT_TRUE(f.log.lines.empty());

    f.seen->pressed();
    f.seen->pressed();
    EXPECT_EQ(f.actions, 0) << "the action ran inside the system's event dispatch";
    f.scheduler.runPending();
    EXPECT_EQ(f.actions, 2) << "one action per press";
}

TEST(HotKey, DestructionReleasesAndDropsPressesStillQueued) {
    HotKeyFixture f;
    auto hotKey = f.make(0);
    f.seen->pressed();
    hotKey.reset();
    EXPECT_TRUE(f.seen->released);
    f.seen->pressed();  // a press the system delivered on its way out
    f.scheduler.runPending();
    EXPECT_EQ(f.actions, 0);
}

TEST(HotKey, ARefusalLogsOneLineWithTheStatusAndLeavesTheKeyUnregistered) {
    for (int status : {10, 2, -1, -11}) {
        HotKeyFixture f;
        auto hotKey = f.make(status);
        EXPECT_FALSE(hotKey->isRegistered()) << status;
        ASSERT_EQ(f.log.lines.size(), 1u) << status;
        EXPECT_EQ(f.log.lines[0], "Tilora: ショートカットを登録できませんでした (" + std::to_string(status) + ")");
    }
}

TEST(HotKey, ALaterRefusalLogsOnceAndUnregisters) {
    HotKeyFixture f;
    auto hotKey = f.make(0);
    ASSERT_TRUE(hotKey->isRegistered());
    f.seen->failedLater(-12);
    f.seen->failedLater(-2);
    EXPECT_FALSE(hotKey->isRegistered());
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.log.lines[0], "Tilora: ショートカットを登録できませんでした (-12)");
    hotKey.reset();
    f.seen->failedLater(-2);  // after destruction: nothing, no crash
    EXPECT_EQ(f.log.lines.size(), 1u);
}

}  // namespace
