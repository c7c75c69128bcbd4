#include "platform/wayland/WaylandClientBuffers.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

namespace wayland {
namespace {
// A name no integration has: the plugin loads none and draws through wl_shm.
constexpr const char* noIntegration = "none";
QtMessageHandler toolkitHandler = nullptr;

// Qt 6.4's plugin warns in two lines that it loaded none and which it has:
// that is the choice made here, not a fault to tell the user of.
void withoutNoIntegrationWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool plugin = context.category && std::strcmp(context.category, "qt.qpa.wayland") == 0;
    if (type == QtWarningMsg && plugin &&
        (message == QLatin1String("Failed to load client buffer integration: \"%1\"").arg(QLatin1String(noIntegration)) ||
         message.startsWith(QLatin1String("Available client buffer integrations: "))))
        return;
    if (toolkitHandler) toolkitHandler(type, context, message);
}
}  // namespace

bool useShmBuffersOnly() {
    if (std::getenv(clientBufferVariable)) return false;  // the user's choice, even an empty one
    setenv(clientBufferVariable, noIntegration, 1);
    toolkitHandler = qInstallMessageHandler(withoutNoIntegrationWarning);
    return true;
}
}  // namespace wayland
