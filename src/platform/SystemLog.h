#pragma once
// The system log: failed saves, failed launches and the like, one line each.
// A failure the user must hear of is also told where they look (a desktop
// notification), through the notifier the program sets.
#include <functional>
#include <string>
#include <vector>

// Shows the user a short notice: the desktop's notifications on Linux.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const std::string& summary, const std::string& body) = 0;
    // A notice that asks: its first action (`yes`, also a click on the notice)
    // runs `accepted`, its second (`no`) runs `declined`. Where the service
    // shows no actions, the notice alone.
    struct Question {
        std::string yes, no;
        std::function<void()> accepted, declined;
    };
    virtual void ask(const std::string& summary, const std::string& body, Question question) {
        (void)question;
        notify(summary, body);
    }
};

class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(const std::string& line) = 0;
    // The log line, and the notice (summary and cause) where a notifier is set.
    void tell(const std::string& line, const std::string& summary, const std::string& body) {
        log(line);
        if (notifier_) notifier_->notify(summary, body);
    }
    // The notice alone, where a notifier is set.
    void notify(const std::string& summary, const std::string& body) {
        if (notifier_) notifier_->notify(summary, body);
    }
    // The asking notice, where a notifier is set.
    void ask(const std::string& summary, const std::string& body, Notifier::Question question) {
        if (notifier_) notifier_->ask(summary, body, std::move(question));
    }
    void setNotifier(Notifier* notifier) { notifier_ = notifier; }

private:
    Notifier* notifier_ = nullptr;
};

// syslog, and the same line on standard error.
class SyslogLog : public SystemLog {
public:
    void log(const std::string& line) override;
};
