#pragma once
// Activation tokens for the programs the launcher starts: what a compositor
// with focus-stealing prevention needs to let a started program take the
// front (XDG_ACTIVATION_TOKEN; DESKTOP_STARTUP_ID for older toolkits).
#include <functional>
#include <string>

class ActivationTokens {
public:
    virtual ~ActivationTokens() = default;
    // Asks for a token for the start of applicationId (may be empty), made
    // from the user's latest click or key; then gets it, empty when the
    // compositor gave none. then may be called before the call returns.
    virtual void request(const std::string& applicationId, std::function<void(const std::string& token)> then) = 0;
};
