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
    // Registers the shortcut. `pressed` is called for each press; `failedLater`
    // when a registration that the system answers later is refused. Returns 0
    // when registered (or while the system's answer is pending), otherwise the
    // system's status. Destroying the service releases the registration.
    virtual int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                               std::function<void(int status)> failedLater) = 0;
};

