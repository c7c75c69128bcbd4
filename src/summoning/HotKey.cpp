#include "summoning/HotKey.h"

#include <string>

#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"

struct HotKey::State {
    std::function<void()> action;
    Scheduler& scheduler;
    SystemLog& log;
    bool registered = false;
    bool failureLogged = false;
    // Refused at once (a key another client holds, no portal): worth asking
    // again later. A refusal that came later came from the desktop or its
    // user, who would be asked again at every try.
    bool retryable = false;
    std::uint64_t generation = 0;  // of the service registered last

    void succeed() {
        registered = true;
        retryable = false;
        failureLogged = false;
    }
    void fail(int status, bool atOnce) {
        registered = false;
        retryable = atOnce;
        // One line per refusal, however many ways or times the system refuses.
        if (failureLogged) return;
        failureLogged = true;
        // Told once to the user too, with the way around it.
        log.tell("Tilora: ショートカットを登録できませんでした (" + std::to_string(status) + ")",
                 text::localized("ショートカットを登録できませんでした"),
                 text::localized("デスクトップの設定で、コマンド tilora を実行するショートカットを追加してください。"
                                 "tilora を実行するたびにランチャーが開きます。"));
    }
};

HotKey::HotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> action, Scheduler& scheduler,
               SystemLog& log, ServiceFactory makeService)
    : state_(std::make_shared<State>(State{std::move(action), scheduler, log})),
      keyCode_(keyCode),
      modifiers_(modifiers),
      makeService_(std::move(makeService)) {
    registerWithFreshService();
}

void HotKey::registerWithFreshService() {
    // The old registration goes first: a service may hold the key it asks for.
    service_.reset();
    service_ = makeService_ ? makeService_() : nullptr;
    std::weak_ptr<State> weak = state_;
    auto pressed = [weak] {
        auto state = weak.lock();
        if (!state) return;
        state->scheduler.post([weak] {
            if (auto s = weak.lock(); s && s->action) s->action();
        });
    };
    // A late answer of a service already replaced is not this registration's.
    const std::uint64_t generation = ++state_->generation;
    auto failedLater = [weak, generation](int status) {
        auto state = weak.lock();
        if (state && state->generation == generation) state->fail(status, false);
    };
    const int status = service_ ? service_->registerHotKey(keyCode_, modifiers_, pressed, failedLater) : -1;
    if (status == 0)
        state_->succeed();
    else
        state_->fail(status, true);
}

void HotKey::retryIfRefused() {
    if (!state_->registered && state_->retryable) registerWithFreshService();
}

HotKey::~HotKey() {
    // Releases the registration while the state it reports to still exists.
    service_.reset();
}

bool HotKey::isRegistered() const { return state_->registered; }
