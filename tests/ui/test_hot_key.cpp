// The hot key's seam: registration status, the one log line of a refusal,
// the action deferred to the next turn of the main queue, release on
// destruction. The system's service is a fake here; the X11 grab is tested
// end to end and the portal against a fake portal.
#include <gtest/gtest.h>

#include <memory>

#include "ManualScheduler.h"
#include "MemoryLog.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "summoning/HotKey.h"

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
    FakeService(std::shared_ptr<Registration> seen, int status, bool later = false)
        : seen_(std::move(seen)), status_(status), later_(later) {}
    bool answersLater() const override { return later_; }
    const char* refusalReason(int status) const override { return status == 10 ? "ほかのプログラムが使っています" : nullptr; }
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
    bool later_;
};

struct HotKeyFixture {
    ManualScheduler scheduler;
    MemoryLog log;
    std::shared_ptr<Registration> seen = std::make_shared<Registration>();
    int actions = 0;
    // The answers of the services made one after another; the last repeats.
    std::vector<int> answers;
    bool answersLater = false;  // a 0 only means "asked", as the portal's does
    int servicesMade = 0;
    std::vector<HotKey::Refusal> refusals;
    std::unique_ptr<HotKey> make(int status) { return make(std::vector<int>{status}); }
    std::unique_ptr<HotKey> make(std::vector<int> statuses) {
        answers = std::move(statuses);
        return std::make_unique<HotKey>(HotKey::spaceKey, HotKey::optionModifier, [this] { ++actions; }, scheduler,
                                        log, [this] {
                                            const int status = answers[std::min<std::size_t>(servicesMade, answers.size() - 1)];
                                            ++servicesMade;
                                            seen = std::make_shared<Registration>();
                                            return std::make_unique<FakeService>(seen, status, answersLater);
                                        },
                                        [this](const HotKey::Refusal& r) { refusals.push_back(r); });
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

TEST(HotKey, ARefusalLogsOneLineWithTheStatusAndItsReasonAndLeavesTheKeyUnregistered) {
    struct Case {
        int status;
        const char* reason;
    };
    for (const Case& c : {Case{10, "ほかのプログラムが使っています"}, Case{-1, "理由は分かりません"}}) {
        HotKeyFixture f;
        auto hotKey = f.make(c.status);
        EXPECT_FALSE(hotKey->isRegistered()) << c.status;
        EXPECT_FALSE(hotKey->holdsTheKey()) << c.status;
        ASSERT_EQ(f.log.lines.size(), 1u) << c.status;
        EXPECT_EQ(f.log.lines[0],
                  "Tilora: ショートカットを登録できませんでした (" + std::to_string(c.status) + "): " + c.reason);
        ASSERT_EQ(f.refusals.size(), 1u);
        EXPECT_EQ(f.refusals[0].status, c.status);
        EXPECT_EQ(f.refusals[0].reason, c.reason);
    }
}

// The portal's case: refused at once while it is not there, asked again once
// it is, then refused by its answer. One refusal, one report; the key is held
// only once the system's answer says so.
TEST(HotKey, APendingAnswerIsNoChangeOfStatus) {
    HotKeyFixture f;
    f.answersLater = true;
    auto hotKey = f.make({-1, 0});
    hotKey->retryIfRefused();
    EXPECT_TRUE(hotKey->isRegistered());
    EXPECT_FALSE(hotKey->holdsTheKey()) << "asked is not held";
    f.seen->failedLater(-12);
    EXPECT_EQ(f.log.lines.size(), 1u) << "one refusal reported twice";
    EXPECT_EQ(f.refusals.size(), 1u);

    // Bound by the answer, then refused: a change, reported again.
    HotKeyFixture g;
    g.answersLater = true;
    auto bound = g.make({0});
    g.seen->failedLater(0);
    EXPECT_TRUE(bound->holdsTheKey());
    g.seen->failedLater(-12);
    EXPECT_EQ(g.refusals.size(), 1u);
}

TEST(HotKey, ALaterRefusalLogsOnceAndUnregisters) {
    HotKeyFixture f;
    auto hotKey = f.make(0);
    ASSERT_TRUE(hotKey->isRegistered());
    f.seen->failedLater(-12);
    f.seen->failedLater(-2);
    EXPECT_FALSE(hotKey->isRegistered());
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.refusals.size(), 1u);
    EXPECT_EQ(f.log.lines[0], "Tilora: ショートカットを登録できませんでした (-12): 理由は分かりません");
    hotKey.reset();
    f.seen->failedLater(-2);  // after destruction: nothing, no crash
    EXPECT_EQ(f.log.lines.size(), 1u);
}

TEST(HotKey, ARefusedKeyIsAskedForAgainAtEachTryUntilItIsFreed) {
    HotKeyFixture f;
    // Held by another client at start, and at the first try; freed before the second.
    auto hotKey = f.make({10, 10, 0});
    EXPECT_FALSE(hotKey->isRegistered());
    hotKey->retryIfRefused();
    EXPECT_FALSE(hotKey->isRegistered());
    EXPECT_EQ(f.log.lines.size(), 1u) << "a refusal is logged once, not once per try";
    std::shared_ptr<Registration> refused = f.seen;
    hotKey->retryIfRefused();
    EXPECT_TRUE(hotKey->isRegistered());
    EXPECT_TRUE(refused->released) << "each try lets go of the service before";
    EXPECT_EQ(f.servicesMade, 3);
    hotKey->retryIfRefused();
    EXPECT_EQ(f.servicesMade, 3) << "a registered key is not asked for again";
    f.seen->pressed();
    f.scheduler.runPending();
    EXPECT_EQ(f.actions, 1) << "the press of the key taken late acts";
    EXPECT_EQ(f.log.lines.size(), 1u);
}

TEST(HotKey, ALaterRefusalIsNotAskedAgainAndAStaleServiceIsNotHeard) {
    HotKeyFixture f;
    auto hotKey = f.make({0});
    std::function<void(int)> refuse = f.seen->failedLater;
    refuse(-11);  // the user declined the desktop's question
    hotKey->retryIfRefused();
    EXPECT_EQ(f.servicesMade, 1) << "the user would be asked again at every showing";
    EXPECT_EQ(f.log.lines.size(), 1u);

    // A key refused at once, then taken: the first service's late answer changes nothing.
    HotKeyFixture g;
    auto second = g.make({-1, 0});
    std::function<void(int)> stale = g.seen->failedLater;
    second->retryIfRefused();
    ASSERT_TRUE(second->isRegistered());
    stale(-2);
    EXPECT_TRUE(second->isRegistered());
    EXPECT_EQ(g.log.lines.size(), 1u);
    // Refused again after being registered: a change of status, logged again.
    g.seen->failedLater(-12);
    EXPECT_EQ(g.log.lines.size(), 2u);
    EXPECT_EQ(g.log.lines.back(), "Tilora: ショートカットを登録できませんでした (-12): 理由は分かりません");
}

}  // namespace
