/*
 * Holds the domain given at construction and uses it for both reads and writes, so one object
 * serves one domain throughout.
 */
#pragma once
// User defaults through CFPreferences, for one application domain.
#include <string>

#include "platform/Defaults.h"

class CFPreferencesDefaults : public Defaults {
public:
    explicit CFPreferencesDefaults(std::string domain) : domain_(std::move(domain)) {}
    std::optional<DefaultsValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const DefaultsValue& value) override;

private:
    std::string domain_;
};
