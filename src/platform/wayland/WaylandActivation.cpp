/*
 * Gets a token from the compositor and hands it to a callback. Each call makes a Request, fills in
 * what is known of the user's latest input, and commits it. The compositor's answer and a timer
 * then race to finish it, and the first one calls the callback from the event loop. Without the
 * protocol the callback runs at once, inside the call, with an empty token.
 */
#include "platform/wayland/WaylandActivation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>

#include "platform/wayland/WaylandInput.h"
#include "qwayland-xdg-activation-v1.h"

// The compositor's xdg_activation_v1 global, bound when it offers one.
class WaylandActivationManager : public QWaylandClientExtensionTemplate<WaylandActivationManager>,
                                 public QtWayland::xdg_activation_v1 {
public:
    WaylandActivationManager() : QWaylandClientExtensionTemplate(1) { initialize(); }
    ~WaylandActivationManager() override {
        if (isInitialized()) destroy();
    }
};

// One token asked for: done once, by the compositor's answer or the time limit.
class WaylandActivation::Request : public QObject, public QtWayland::xdg_activation_token_v1 {
public:
    Request(::xdg_activation_token_v1* token, std::function<void(const std::string&)> then, QObject* owner)
        : QObject(owner), QtWayland::xdg_activation_token_v1(token), then_(std::move(then)) {
        // With this as its context, the timer does nothing once the request is deleted.
        QTimer::singleShot(250, this, [this] { finish({}); });
    }
    ~Request() override { destroy(); }

protected:
    void xdg_activation_token_v1_done(const QString& token) override { finish(token.toStdString()); }

private:
    void finish(const std::string& token) {
        // The loser of the race ends here: the winner has emptied then_, so the callback runs
        // once.
        if (!then_) return;
        auto then = std::move(then_);
        then_ = nullptr;
        // Deletion waits for the event loop, because the token's own event may be what is calling
        // this method.
        deleteLater();
        then(token);
    }
    std::function<void(const std::string&)> then_;
};

WaylandActivation::WaylandActivation()
    : manager_(std::make_unique<WaylandActivationManager>()), input_(std::make_shared<WaylandInput>()) {}

WaylandActivation::~WaylandActivation() = default;

void WaylandActivation::request(const std::string& applicationId, std::function<void(const std::string&)> then) {
    if (!manager_->isActive() || !manager_->isInitialized()) {
        then({});
        return;
    }
    // The manager is the parent: a request still open when it goes is deleted with it, and its
    // callback is not called.
    auto* request = new Request(manager_->get_activation_token(), std::move(then), manager_.get());
    // Serial 0 means no click or key so far; the token is then asked for without one.
    if (input_->seat() && input_->lastInputSerial() != 0)
        request->set_serial(input_->lastInputSerial(), input_->seat());
    // The surface with the keyboard, while a shown window of the launcher has it (its surface lives as long).
    const QWindow* focus = QGuiApplication::focusWindow();
    if (input_->keyboardSurface() && focus && focus->isVisible()) request->set_surface(input_->keyboardSurface());
    if (!applicationId.empty()) request->set_app_id(QString::fromStdString(applicationId));
    // The details above describe the token only if they are sent before commit.
    request->commit();
}
