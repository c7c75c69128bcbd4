#pragma once
// The client side of the one-instance protocol, with no toolkit: a second
// start hands its request to the running launcher before it creates any Qt
// object or reads any setting, then exits.
//
// The whole protocol: the client sends "show\n", or "activate " followed by
// its activation token and "\n"; to toggle the launcher instead, "toggle\n"
// or "toggle " followed by the token and "\n". The server answers "ok\n".
#include <string>
#include <string_view>

namespace handoff {

inline constexpr std::string_view request = "show\n";
inline constexpr std::string_view activate = "activate ";
inline constexpr std::string_view toggle = "toggle\n";
inline constexpr std::string_view toggleWithToken = "toggle ";

// What a second start asks of the running launcher.
enum class Ask { show, toggle };
inline constexpr std::string_view reply = "ok\n";
inline constexpr std::size_t maxTokenSize = 200;

// "tilora-<user id>" in the user's private runtime folder ($XDG_RUNTIME_DIR)
// when there is one and the path fits a socket address, else the bare name.
std::string defaultSocketName();
// Where a name's socket file is: a bare name goes to the temporary folder
// ($TMPDIR, else /tmp), as the server side puts it.
std::string socketPath(const std::string& name);

// A token that can be handed over: 1 to 200 visible ASCII characters.
bool isValidActivationToken(std::string_view token);

// Asks the launcher listening at socketPath to show itself (or to toggle),
// handing over the activation token when it is valid. True only when it
// replied within timeoutMs. Blocks.
bool askRunning(const std::string& socketPath, Ask ask, std::string_view activationToken, int timeoutMs);
inline bool askRunningToShow(const std::string& socketPath, std::string_view activationToken, int timeoutMs) {
    return askRunning(socketPath, Ask::show, activationToken, timeoutMs);
}

// What the desktop gave this start to take the focus with (DESKTOP_STARTUP_ID,
// else XDG_ACTIVATION_TOKEN), to hand to a running launcher; empty when none.
std::string activationTokenOfThisStart();

// Set to "1" by the front for the program it starts when no launcher answered:
// the program does not ask again.
inline constexpr const char* frontAskedVariable = "TILORA_FRONT_ASKED";

}  // namespace handoff
