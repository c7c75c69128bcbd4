#pragma once
// The system log and the notifier of tests and benchmarks: they keep what
// they are told.
#include <string>
#include <vector>

#include "platform/SystemLog.h"

class MemoryLog : public SystemLog {
public:
    void log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class MemoryNotifier : public Notifier {
public:
    struct Notice {
        std::string summary, body;
        bool operator==(const Notice&) const = default;
    };
    void notify(const std::string& summary, const std::string& body) override { notices.push_back({summary, body}); }
    void ask(const std::string& summary, const std::string& body, Question question) override {
        notices.push_back({summary, body});
        questions.push_back(std::move(question));
    }
    std::vector<Notice> notices;
    std::vector<Question> questions;  // of the asking notices, in order
};
