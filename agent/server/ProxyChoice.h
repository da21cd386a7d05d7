#pragma once

// The system's proxy setting as the agent reads it: on Windows the Internet Explorer setting;
// here the environment's http_proxy (then HTTP_PROXY), and without either the desktop's own
// setting where one can be read: KDE's manual proxy (kioslaverc) under a KDE session, GNOME's
// (gsettings org.gnome.system.proxy) under GNOME and the desktops built on its settings. An
// address is read with default scheme http and default port 80.

#include <QString>

struct CProxyAddress {
    QString host;
    int port = 0;
};

// Parses "host:port", "host" or "scheme://[user@]host[:port][/...]"; false when no host.
bool ParseProxyAddress(const QString& text, CProxyAddress* address);

// The system proxy; false when none is set or it does not parse.
bool SystemProxy(CProxyAddress* address);

// The desktop's manual HTTP proxy alone (no environment); false when the session's desktop
// (XDG_CURRENT_DESKTOP) has none set, or is not one whose setting can be read.
bool DesktopProxy(CProxyAddress* address);
