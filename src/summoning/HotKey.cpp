#include "summoning/HotKey.h"

#include <string>

#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"

struct HotKey::State {
    std::function<void()> action;
    Scheduler& scheduler;
    SystemLog& log;
    RefusalHandler refused;
    bool registered = false;
    bool pending = false;  // asked, the system's answer still to come
    bool refusalReported = false;
    // Refused at once (a key another client holds, no portal): worth asking
    // again later. A refusal that came later came from the desktop or its
    // user, who would be asked again at every try.
    bool retryable = false;
    std::uint64_t generation = 0;  // of the service registered last

    // The key is Tilora's: a later refusal is a change, and is reported.
    void succeed() {
        registered = true;
        pending = false;
        retryable = false;
        refusalReported = false;
    }
    // Asked, with the answer to come: not yet a change of status.
    void pend() {
        registered = true;
        pending = true;
        retryable = false;
    }
    void fail(int status, const char* reason, bool atOnce) {
        registered = false;
        pending = false;
        retryable = atOnce;
        // One report per change from registered to refused, however many
        // ways or times the system refuses.
        if (refusalReported) return;
        refusalReported = true;
        const Refusal refusal{status, reason ? reason : text::translatable("理由は分かりません")};
        log.log("Tilora: ショートカットを登録できませんでした (" + std::to_string(status) + "): " + refusal.reason);
        if (refused) refused(refusal);
    }
};

HotKey::HotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> action, Scheduler& scheduler,
               SystemLog& log, ServiceFactory makeService, RefusalHandler refused)
    : state_(std::make_shared<State>(State{std::move(action), scheduler, log, std::move(refused)})),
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
    HotKeyService* service = service_.get();
    auto answeredLater = [weak, generation, service](int status) {
        auto state = weak.lock();
        if (!state || state->generation != generation) return;
        if (status == 0)
            state->succeed();
        else
            state->fail(status, service->refusalReason(status), false);
    };
    const int status = service_ ? service_->registerHotKey(keyCode_, modifiers_, pressed, answeredLater) : -1;
    if (status != 0)
        state_->fail(status, service_ ? service_->refusalReason(status) : nullptr, true);
    else if (service_->answersLater())
        state_->pend();
    else
        state_->succeed();
}

void HotKey::retryIfRefused() {
    if (!state_->registered && state_->retryable) registerWithFreshService();
}

HotKey::~HotKey() {
    // Releases the registration while the state it reports to still exists.
    service_.reset();
}

bool HotKey::isRegistered() const { return state_->registered; }

bool HotKey::holdsTheKey() const { return state_->registered && !state_->pending; }
