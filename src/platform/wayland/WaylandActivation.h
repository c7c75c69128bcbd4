#pragma once
// Activation tokens from the compositor (xdg-activation-v1), made from the
// serial of the user's latest click or key on the seat.
#include <memory>

#include "platform/ActivationTokens.h"

class WaylandInput;
class WaylandActivationManager;

class WaylandActivation : public ActivationTokens {
public:
    WaylandActivation();
    ~WaylandActivation() override;
    // A compositor without xdg-activation, or one that does not answer
    // within a quarter of a second: then gets an empty token.
    void request(const std::string& applicationId, std::function<void(const std::string& token)> then) override;

private:
    class Request;
    std::unique_ptr<WaylandActivationManager> manager_;
    std::shared_ptr<WaylandInput> input_;
};
