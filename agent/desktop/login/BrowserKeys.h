#pragma once

// How a person's keys and text reach the page of the browser dialog: each Qt key event becomes
// the DevTools input calls a real keyboard would cause in Chromium. A key that types a character
// is a "keyDown" carrying that text (the page sees keydown, keypress and the character); other
// keys are a "rawKeyDown" (keydown only, as Tab, arrows or Backspace); a key or an input method
// that gives more than one character at once sends that text with "Input.insertText", which
// takes any script.

#include <QJsonObject>
#include <QList>
#include <QString>

class QKeyEvent;

namespace Desktop {

// One call on the browser's screen (Engine::IBrowserScreen::DispatchInput).
struct CInputCall {
    QString method;
    QJsonObject params;
};

// The DOM's names of a key: key ("Enter", "a"), code ("Enter", "KeyA") and the Windows virtual
// key code Chromium reads its key codes from. Empty key and 0 for a key the table lacks.
struct CDomKey {
    QString key;
    QString code;
    int virtualKey = 0;
};

// The DevTools modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8.
int DevToolsModifiers(Qt::KeyboardModifiers modifiers);

// The DOM names of a Qt key; text is what the key typed (it names printable keys).
CDomKey DomKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// The calls a key press or release sends.
QList<CInputCall> KeyPressCalls(const QKeyEvent& event);
CInputCall KeyReleaseCall(const QKeyEvent& event);
// The call that types text (an input method's committed text).
CInputCall InsertTextCall(const QString& text);

} // namespace Desktop
