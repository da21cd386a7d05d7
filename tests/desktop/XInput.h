#pragma once

// A person's keyboard and mouse on the test's private X display: the X server's test extension
// (XTest) makes real input events, which reach whichever window has the focus or lies under
// the pointer, exactly as a keyboard's and a mouse's would. Xlib and the extension's library are
// loaded when needed (the build needs neither's headers); without them, or without the
// extension, Open says why and the test skips the typing.

#include <QString>

struct _XDisplay;

namespace DesktopTest {

class CXSession;

class CXInput {
public:
    CXInput() = default;
    ~CXInput();
    CXInput(const CXInput&) = delete;
    CXInput& operator=(const CXInput&) = delete;

    // Connects to the session's display; false with the reason.
    bool Open(const CXSession& session, QString* error);
    // Moves the pointer to (x, y) of the screen.
    bool MovePointer(int x, int y);
    // Types text (letters, digits and what has a key of its own on the display's keyboard map),
    // one key press and release per character.
    bool Type(const QString& text);
    // Presses and releases one key named as X names it ("Return", "Tab").
    bool PressKey(const char* keysymName);

private:
    bool Load(QString* error);
    bool Tap(unsigned long keysym);

    _XDisplay* m_display = nullptr;
    void* m_xlib = nullptr;
    void* m_xtest = nullptr;
    // The few calls of Xlib and XTest used, by their C signatures.
    _XDisplay* (*m_openDisplay)(const char*) = nullptr;
    int (*m_closeDisplay)(_XDisplay*) = nullptr;
    int (*m_sync)(_XDisplay*, int) = nullptr;
    int (*m_queryExtension)(_XDisplay*, const char*, int*, int*, int*) = nullptr;
    unsigned char (*m_keysymToKeycode)(_XDisplay*, unsigned long) = nullptr;
    unsigned long (*m_stringToKeysym)(const char*) = nullptr;
    int (*m_fakeKey)(_XDisplay*, unsigned int, int, unsigned long) = nullptr;
    int (*m_fakeMotion)(_XDisplay*, int, int, int, unsigned long) = nullptr;
};

} // namespace DesktopTest
