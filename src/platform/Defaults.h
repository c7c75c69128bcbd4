#pragma once
// Typed user defaults: one key-value domain. Readers apply their own
// defaults at the moment of reading; nothing is registered.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class SystemLog;

using DefaultsValue = std::variant<bool, std::int64_t, double, std::string>;

class Defaults {
public:
    virtual ~Defaults() = default;
    virtual std::optional<DefaultsValue> object(const std::string& key) const = 0;
    virtual void setObject(const std::string& key, const DefaultsValue& value) = 0;

    // Plain Boolean read: absent is false; numbers are true when non-zero;
    // strings "YES", "true" and "1" (any case) are true.
    bool boolForKey(const std::string& key) const;
    // Only a stored string is a string.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Integers as they are, reals truncated, Booleans 0 or 1, numeric strings parsed; else 0.
    std::int64_t integerForKey(const std::string& key) const;
    void setBool(const std::string& key, bool value) { setObject(key, DefaultsValue(value)); }
};

// In memory, for tests.
class MemoryDefaults : public Defaults {
public:
    std::optional<DefaultsValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const DefaultsValue& value) override;
    std::map<std::string, DefaultsValue> values;
    int writes = 0;
};

// One XML property list file per domain. The file is read once when the
// domain is opened and rewritten whole, atomically, at every write.
class PlistFileDefaults : public Defaults {
public:
    enum class OpenStatus { ok, missing, undecodable };

    // A writable domain keeps an undecodable file aside (and logs one line)
    // before its first write would replace it.
    PlistFileDefaults(std::filesystem::path file, bool writable, SystemLog* log);

    OpenStatus openStatus() const { return status_; }
    const std::filesystem::path& file() const { return file_; }
    std::optional<DefaultsValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const DefaultsValue& value) override;

    static std::filesystem::path fileForDomain(const std::filesystem::path& configDir, const std::string& domain) {
        return configDir / (domain + ".plist");
    }

private:
    void writeFile();
    std::filesystem::path file_;
    bool writable_;
    SystemLog* log_;
    OpenStatus status_ = OpenStatus::missing;
    bool keptAside_ = false;
    std::map<std::string, DefaultsValue> values_;
};
