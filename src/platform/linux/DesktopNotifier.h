#pragma once
// The desktop's notifications, for the failures the user must hear of and the
// questions put to them.
#include <QObject>
#include <QString>
#include <map>

#include "platform/SystemLog.h"

// org.freedesktop.Notifications on the session bus; without the service the
// notice is dropped (the log line stands alone).
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    void notify(const std::string& summary, const std::string& body) override;
    // Actions go only to a service that lists the "actions" capability;
    // "default" (a click on the notice) is the first action's too.
    void ask(const std::string& summary, const std::string& body, Question question) override;

private slots:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    void listen();
    bool listening_ = false;
    std::map<uint, Question> asked_;  // by the notice's id, until answered or closed
};
