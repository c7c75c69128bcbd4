#pragma once
// The global keyboard shortcut that summons the launcher. Registration
// happens when the object is made and never throws; destruction releases it.
// Every press runs the action on the next turn of the main queue, never
// inside the system's event dispatch.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/HotKeyService.h"

class Scheduler;
class SystemLog;

class HotKey {
public:
    static constexpr std::uint32_t spaceKey = HotKeyService::spaceKey;
    static constexpr std::uint32_t optionModifier = HotKeyService::optionModifier;

    using ServiceFactory = std::function<std::unique_ptr<HotKeyService>()>;
    // A refusal: the system's status and the reason in words (a Japanese
    // text of the translation table).
    struct Refusal {
        int status;
        std::string reason;
    };
    using RefusalHandler = std::function<void(const Refusal&)>;

    // A refused registration writes one line to the log, with the status and
    // its reason, hands the refusal to `refused`, and leaves the object alive
    // and unregistered. Both happen once per change from registered (or never
    // asked) to refused: a pending answer is no change.
    HotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> action, Scheduler& scheduler,
           SystemLog& log, ServiceFactory makeService, RefusalHandler refused = {});
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // Registered, or asked with the answer still to come.
    bool isRegistered() const;
    // The key is Tilora's: the system bound it.
    bool holdsTheKey() const;
    // Registers again with a fresh service when the last registration was
    // refused at once (the key may have been freed since); nothing when
    // registered or pending, nor after a refusal the system gave later (the
    // desktop's or its user's answer). A refusal is logged once per change
    // from registered to refused, not once per try.
    void retryIfRefused();

private:
    void registerWithFreshService();
    struct State;
    std::shared_ptr<State> state_;  // the service's callbacks hold it weakly
    std::uint32_t keyCode_, modifiers_;
    ServiceFactory makeService_;
    std::unique_ptr<HotKeyService> service_;
};
