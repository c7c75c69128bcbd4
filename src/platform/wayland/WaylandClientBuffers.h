#pragma once
// How Qt's Wayland plugin hands the launcher's pictures to the compositor.
// The launcher paints with the raster engine into shared-memory buffers; the
// plugin would still set up EGL for a GL client buffer integration (without a
// GPU, Mesa's software renderer: about 45 MB of resident memory) that nothing
// uses. Without one the buffers and the picture are the same.
namespace wayland {
// The variable through which a user chooses the plugin's integration.
inline constexpr const char* clientBufferVariable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
// Before the application object exists, and only when the toolkit will run
// on Wayland: asks for no GL client buffer integration unless the user chose
// one, and keeps the plugin's warning that it found none off the log. True
// when it set the variable (the programs the launcher starts must not get it).
bool useShmBuffersOnly();
}  // namespace wayland
