/*
 * Loads Xlib and the XTest library at run time, turns the few calls it needs into function
 * pointers, opens the session's display and checks that the server has XTEST. Open must succeed
 * before any input is sent. MovePointer, Type and PressKey each first check that a display is
 * open, and Type and PressKey send every key through Tap. The destructor closes the display before
 * it unloads the libraries, because m_closeDisplay points into libX11.
 */
#include "XInput.h"

#include "XSession.h"

#include <QProcessEnvironment>
#include <QThread>

#include <dlfcn.h>

namespace DesktopTest {

namespace {

// A person's pace: the page sees every key on its own.
constexpr unsigned long kKeyGapMs = 40;

// Casts whatever dlsym finds to the pointer type; when the symbol is absent the pointer is left
// null and the result is false.
template <class F> bool Resolve(void* library, const char* name, F* function)
{
    *function = reinterpret_cast<F>(dlsym(library, name));
    return *function != nullptr;
}

} // namespace

CXInput::~CXInput()
{
    if (m_display)
        m_closeDisplay(m_display);
    if (m_xtest)
        dlclose(m_xtest);
    if (m_xlib)
        dlclose(m_xlib);
}

bool CXInput::Load(QString* error)
{
    // RTLD_GLOBAL makes Xlib's symbols visible to libraries loaded after it, such as libXtst on
    // the next line.
    m_xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    // libXtst is only tried once libX11 has loaded.
    m_xtest = m_xlib ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!m_xlib || !m_xtest) {
        *error = QStringLiteral("Xlib (libX11.so.6) or the X test extension's library (libXtst.so.6) is missing");
        return false;
    }
    if (!Resolve(m_xlib, "XOpenDisplay", &m_openDisplay) || !Resolve(m_xlib, "XCloseDisplay", &m_closeDisplay)
        || !Resolve(m_xlib, "XSync", &m_sync) || !Resolve(m_xlib, "XQueryExtension", &m_queryExtension)
        || !Resolve(m_xlib, "XKeysymToKeycode", &m_keysymToKeycode)
        || !Resolve(m_xlib, "XStringToKeysym", &m_stringToKeysym) || !Resolve(m_xtest, "XTestFakeKeyEvent", &m_fakeKey)
        || !Resolve(m_xtest, "XTestFakeMotionEvent", &m_fakeMotion)) {
        *error = QStringLiteral("Xlib or libXtst lacks a call the test uses");
        return false;
    }
    return true;
}

bool CXInput::Open(const CXSession& session, QString* error)
{
    if (!Load(error))
        return false;
    QProcessEnvironment environment;
    session.AddTo(&environment);
    // Xlib reads the cookie's file from the environment when it connects.
    const QByteArray previous = qgetenv("XAUTHORITY");
    qputenv("XAUTHORITY", environment.value(QStringLiteral("XAUTHORITY")).toLocal8Bit());
    m_display = m_openDisplay(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit().constData());
    if (previous.isEmpty())
        qunsetenv("XAUTHORITY");
    else
        qputenv("XAUTHORITY", previous);
    if (!m_display) {
        *error = QStringLiteral("cannot connect to the display %1").arg(environment.value(QStringLiteral("DISPLAY")));
        return false;
    }
    int major = 0;
    int event = 0;
    int failure = 0;
    // Only whether XTEST exists matters; the opcode, event and error numbers it reports are not
    // used.
    if (!m_queryExtension(m_display, "XTEST", &major, &event, &failure)) {
        *error = QStringLiteral("the X server has no XTEST extension");
        return false;
    }
    return true;
}

bool CXInput::MovePointer(int x, int y)
{
    if (!m_display)
        return false;
    // Screen -1 is the current screen, and a delay of 0 sends the motion at once.
    m_fakeMotion(m_display, -1, x, y, 0);
    // XSync flushes the request and waits until the server has handled it, so each event lands
    // before the next one is sent.
    m_sync(m_display, 0);
    return true;
}

bool CXInput::Tap(unsigned long keysym)
{
    // A keycode of 0 means the keysym has no key on the display's map, so nothing is sent.
    const unsigned code = m_keysymToKeycode(m_display, keysym);
    if (!code)
        return false;
    m_fakeKey(m_display, code, 1, 0);
    m_sync(m_display, 0);
    // Each press and each release is followed by the gap, so one character takes about 80 ms.
    QThread::msleep(kKeyGapMs);
    m_fakeKey(m_display, code, 0, 0);
    m_sync(m_display, 0);
    QThread::msleep(kKeyGapMs);
    return true;
}

bool CXInput::Type(const QString& text)
{
    if (!m_display)
        return false;
    for (const QChar c : text) {
        // Latin-1 characters are their own keysyms.
        if (c.unicode() > 0xFF || !Tap(c.unicode()))
            return false;
    }
    return true;
}

bool CXInput::PressKey(const char* keysymName)
{
    if (!m_display)
        return false;
    // An unknown name gives keysym 0, so nothing is pressed.
    const unsigned long keysym = m_stringToKeysym(keysymName);
    return keysym != 0 && Tap(keysym);
}

} // namespace DesktopTest
