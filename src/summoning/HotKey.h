#pragma once
// The global keyboard shortcut that summons the launcher. Registration
// happens when the object is made and never throws; destruction releases it.
// Every press runs the action on the next turn of the main queue, never
// inside the system's event dispatch.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/HotKeyService.h"

class Scheduler;
class SystemLog;

class HotKey {
public:
    static constexpr std::uint32_t spaceKey = HotKeyService::spaceKey;
    static constexpr std::uint32_t optionModifier = HotKeyService::optionModifier;

    using ServiceFactory = std::function<std::unique_ptr<HotKeyService>()>;

    // A refused registration writes one line to the log and leaves the object
    // alive and unregistered.
    HotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> action, Scheduler& scheduler,
           SystemLog& log, ServiceFactory makeService);
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    bool isRegistered() const;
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
