#pragma once
// The system's global keyboard shortcut service, as the hot key uses it.
#include <cstdint>
#include <functional>
#include <memory>

// The system's service for one global shortcut. Key code and modifier mask
// are given as the Carbon hot-key service takes them; each backend maps them
// to its own keys.
class HotKeyService {
public:
    // Carbon's virtual key code of Space and its hot-key modifier bits.
    static constexpr std::uint32_t spaceKey = 49;
    static constexpr std::uint32_t commandModifier = 256;
    static constexpr std::uint32_t shiftModifier = 512;
    static constexpr std::uint32_t optionModifier = 2048;
    static constexpr std::uint32_t controlModifier = 4096;

    virtual ~HotKeyService() = default;
    // Registers the shortcut. `pressed` is called for each press. Returns 0
    // when registered (or, where the system answers later, while its answer
    // is pending), otherwise the system's status. A service that answers
    // later calls `answeredLater` once: with 0 when the system bound the key,
    // else with its refusal. Destroying the service releases the registration.
    virtual int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                               std::function<void(int status)> answeredLater) = 0;
    // Whether a 0 from registerHotKey only means "asked" (answeredLater follows).
    virtual bool answersLater() const { return false; }
    // A refusal's status in words (a Japanese text of the translation table),
    // or nullptr when the service has none for it.
    virtual const char* refusalReason(int status) const { return nullptr; }
};

