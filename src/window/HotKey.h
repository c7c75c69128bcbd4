#pragma once
// The global keyboard shortcut that summons the launcher. Registration
// happens when the object is made and never throws; destruction releases it.
// Every press runs the action on the next turn of the main queue, never
// inside the system's event dispatch.
#include <cstdint>
#include <functional>
#include <memory>

class Scheduler;
class SystemLog;

// The system's service for one global shortcut. Key code and modifier mask
// are given as the Carbon hot-key service takes them; each backend maps them
// to its own keys.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;
    // Registers the shortcut. `pressed` is called for each press; `failedLater`
    // when a registration that the system answers later is refused. Returns 0
    // when registered (or while the system's answer is pending), otherwise the
    // system's status. Destroying the service releases the registration.
    virtual int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                               std::function<void(int status)> failedLater) = 0;
};

// The service of the running system: the Carbon hot-key service on macOS; on
// Linux a key grab on the X11 root window, or on Wayland the desktop's
// GlobalShortcuts portal.
std::unique_ptr<HotKeyService> makeSystemHotKeyService();

class HotKey {
public:
    // Carbon's virtual key code of Space and its hot-key modifier bits.
    static constexpr std::uint32_t spaceKey = 49;
    static constexpr std::uint32_t commandModifier = 256;
    static constexpr std::uint32_t shiftModifier = 512;
    static constexpr std::uint32_t optionModifier = 2048;
    static constexpr std::uint32_t controlModifier = 4096;

    using ServiceFactory = std::function<std::unique_ptr<HotKeyService>()>;

    // A refused registration writes one line to the log and leaves the object
    // alive and unregistered.
    HotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> action, Scheduler& scheduler,
           SystemLog& log, ServiceFactory makeService = makeSystemHotKeyService);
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
