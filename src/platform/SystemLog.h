#pragma once
// The system log: failed saves, failed launches and the like, one line each.
#include <string>
#include <vector>

class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(const std::string& line) = 0;
};

// syslog, and the same line on standard error.
class SyslogLog : public SystemLog {
public:
    void log(const std::string& line) override;
};

// Keeps the lines, for tests.
class MemoryLog : public SystemLog {
public:
    void log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};
