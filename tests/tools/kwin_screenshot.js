// Asks KWin for a picture of its screen through its own screenshot interface
// (org.kde.KWin.ScreenShot2; a KWin started with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
// answers any caller), written raw to the file open as descriptor 3, and prints
// "WIDTH HEIGHT STRIDE": KWin writes the pixels (B, G, R, A each) after it answers.
// usage: gjs kwin_screenshot.js 3>FILE.raw
const { Gio, GLib } = imports.gi;
const fds = Gio.UnixFDList.new_from_array([3]);
const [reply] = Gio.DBus.session.call_with_unix_fd_list_sync('org.kde.KWin', '/org/kde/KWin/ScreenShot2',
    'org.kde.KWin.ScreenShot2', 'CaptureActiveScreen',
    new GLib.Variant('(a{sv}h)', [{'native-resolution': new GLib.Variant('b', true)}, 0]),
    null, Gio.DBusCallFlags.NONE, 10000, fds, null);
const info = reply.recursiveUnpack()[0];
print(`${info.width} ${info.height} ${info.stride}`);
