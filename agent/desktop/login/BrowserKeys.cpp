/*
 * Turns Qt key events into Chrome DevTools Protocol input calls for the page view: each result is
 * a method name plus a params object. KeyPressCalls sends either one keyDown that carries the
 * typed text, or a rawKeyDown followed by an Input.insertText when the text is longer.
 * KeyReleaseCall sends the matching keyUp. Both take key, code and virtual key from DomKeyOf,
 * which uses ranges for letters, digits and F-keys and the named-key table for everything else.
 * DevToolsModifiers packs the held modifiers into the protocol's bit mask. There is no state.
 */
#include "agent/desktop/login/BrowserKeys.h"

#include <QKeyEvent>

#include <array>

namespace Desktop {

namespace {

constexpr char kDispatchKey[] = "Input.dispatchKeyEvent";
constexpr char kInsertText[] = "Input.insertText";

// key and code are the DOM key and code strings; virtualKey is sent as both the Windows and the
// native virtual-key code.
struct CNamedKey {
    int qtKey;
    const char* key;
    const char* code;
    int virtualKey;
    // The character the key types in a text field ('\r' for Enter), 0 for none.
    char text;
};

// Keys with names of their own; letters, digits and punctuation are named by what they type.
constexpr std::array kNamedKeys {
    CNamedKey { Qt::Key_Return, "Enter", "Enter", 13, '\r' },
    CNamedKey { Qt::Key_Enter, "Enter", "NumpadEnter", 13, '\r' },
    CNamedKey { Qt::Key_Tab, "Tab", "Tab", 9, 0 },
    CNamedKey { Qt::Key_Backtab, "Tab", "Tab", 9, 0 },
    CNamedKey { Qt::Key_Backspace, "Backspace", "Backspace", 8, 0 },
    CNamedKey { Qt::Key_Escape, "Escape", "Escape", 27, 0 },
    CNamedKey { Qt::Key_Space, " ", "Space", 32, ' ' },
    CNamedKey { Qt::Key_Delete, "Delete", "Delete", 46, 0 },
    CNamedKey { Qt::Key_Insert, "Insert", "Insert", 45, 0 },
    CNamedKey { Qt::Key_Home, "Home", "Home", 36, 0 },
    CNamedKey { Qt::Key_End, "End", "End", 35, 0 },
    CNamedKey { Qt::Key_PageUp, "PageUp", "PageUp", 33, 0 },
    CNamedKey { Qt::Key_PageDown, "PageDown", "PageDown", 34, 0 },
    CNamedKey { Qt::Key_Left, "ArrowLeft", "ArrowLeft", 37, 0 },
    CNamedKey { Qt::Key_Up, "ArrowUp", "ArrowUp", 38, 0 },
    CNamedKey { Qt::Key_Right, "ArrowRight", "ArrowRight", 39, 0 },
    CNamedKey { Qt::Key_Down, "ArrowDown", "ArrowDown", 40, 0 },
    CNamedKey { Qt::Key_Shift, "Shift", "ShiftLeft", 16, 0 },
    CNamedKey { Qt::Key_Control, "Control", "ControlLeft", 17, 0 },
    CNamedKey { Qt::Key_Alt, "Alt", "AltLeft", 18, 0 },
    CNamedKey { Qt::Key_Meta, "Meta", "MetaLeft", 91, 0 },
    CNamedKey { Qt::Key_CapsLock, "CapsLock", "CapsLock", 20, 0 },
    CNamedKey { Qt::Key_Minus, "-", "Minus", 189, 0 },
    CNamedKey { Qt::Key_Equal, "=", "Equal", 187, 0 },
    CNamedKey { Qt::Key_Comma, ",", "Comma", 188, 0 },
    CNamedKey { Qt::Key_Period, ".", "Period", 190, 0 },
    CNamedKey { Qt::Key_Slash, "/", "Slash", 191, 0 },
    CNamedKey { Qt::Key_Semicolon, ";", "Semicolon", 186, 0 },
    CNamedKey { Qt::Key_Apostrophe, "'", "Quote", 222, 0 },
    CNamedKey { Qt::Key_BracketLeft, "[", "BracketLeft", 219, 0 },
    CNamedKey { Qt::Key_Backslash, "\\", "Backslash", 220, 0 },
    CNamedKey { Qt::Key_BracketRight, "]", "BracketRight", 221, 0 },
    CNamedKey { Qt::Key_QuoteLeft, "`", "Backquote", 192, 0 },
};

// A linear search in table order; null for any key not listed.
const CNamedKey* FindNamedKey(int qtKey)
{
    for (const CNamedKey& named : kNamedKeys) {
        if (named.qtKey == qtKey)
            return &named;
    }
    return nullptr;
}

// Text a key types into a field: not with Ctrl, Alt or Meta held (those are shortcuts), and no
// control characters (Qt reports Backspace as "\b").
QString TypedText(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event.text();
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return text;
}

QJsonObject KeyParams(const QString& type, const CDomKey& dom, Qt::KeyboardModifiers modifiers)
{
    // key and code are left out when empty, and the virtual-key codes when they are 0. Location 3
    // is the DOM numpad location, sent for keypad keys.
    QJsonObject params { { "type", type }, { "modifiers", DevToolsModifiers(modifiers) } };
    if (!dom.key.isEmpty())
        params.insert(QStringLiteral("key"), dom.key);
    if (!dom.code.isEmpty())
        params.insert(QStringLiteral("code"), dom.code);
    if (dom.virtualKey) {
        params.insert(QStringLiteral("windowsVirtualKeyCode"), dom.virtualKey);
        params.insert(QStringLiteral("nativeVirtualKeyCode"), dom.virtualKey);
    }
    if (modifiers & Qt::KeypadModifier)
        params.insert(QStringLiteral("location"), 3);
    return params;
}

} // namespace

// Bits: Alt 1, Ctrl 2, Meta 4, Shift 8. For example, Ctrl+Shift gives 10.
int DevToolsModifiers(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::AltModifier)
        bits |= 1;
    if (modifiers & Qt::ControlModifier)
        bits |= 2;
    if (modifiers & Qt::MetaModifier)
        bits |= 4;
    if (modifiers & Qt::ShiftModifier)
        bits |= 8;
    return bits;
}

// Shift+A typing "A" gives key "A", code "KeyA" and 65. Ctrl+A types nothing, so key falls back to
// "a". Keypad 5 gives "Numpad5" and 101; the top-row 5 gives "Digit5" and 53. F5 gives "F5" and
// 116.
CDomKey DomKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        const QChar letter(QLatin1Char(char('a' + (qtKey - Qt::Key_A))));
        const QString key = text.size() == 1 ? text : QString(letter);
        return { key, QStringLiteral("Key") + letter.toUpper(), int('A' + (qtKey - Qt::Key_A)) };
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        const int digit = qtKey - Qt::Key_0;
        const QString key = text.size() == 1 ? text : QString::number(digit);
        if (keypad)
            return { key, QStringLiteral("Numpad%1").arg(digit), 96 + digit };
        return { key, QStringLiteral("Digit%1").arg(digit), 48 + digit };
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        const QString name = QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
        return { name, name, 112 + (qtKey - Qt::Key_F1) };
    }
    if (const CNamedKey* named = FindNamedKey(qtKey)) {
        // A punctuation key names the character it typed (Shift+Minus is "_").
        QString key = QString::fromLatin1(named->key);
        // Only one-character names other than the space take the typed character: Shift+Slash
        // typing "?" gives key "?" with code "Slash" and 191.
        if (named->key[0] && !named->key[1] && named->qtKey != Qt::Key_Space && text.size() == 1)
            key = text;
        return { key, QString::fromLatin1(named->code), named->virtualKey };
    }
    // Keys of other scripts and symbols without a place in the table: the character alone.
    return { text.size() == 1 ? text : QString(), QString(), 0 };
}

QList<CInputCall> KeyPressCalls(const QKeyEvent& event)
{
    const int qtKey = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const QString typed = TypedText(event);
    const CDomKey dom = DomKeyOf(qtKey, modifiers, typed);
    const CNamedKey* named = FindNamedKey(qtKey);

    // Qt reports Enter's text as "\r", a control character that TypedText drops; the table's
    // character puts it back, but only while no shortcut modifier is held.
    QString text = typed;
    if (named && named->text && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        text = QString(QLatin1Char(named->text));

    QList<CInputCall> calls;
    // One character, or one surrogate pair (a character outside the BMP), goes as a single keyDown
    // that carries text.
    if (text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate())) {
        QJsonObject params = KeyParams(QStringLiteral("keyDown"), dom, modifiers);
        params.insert(QStringLiteral("text"), text);
        params.insert(QStringLiteral("unmodifiedText"), text);
        if (event.isAutoRepeat())
            params.insert(QStringLiteral("autoRepeat"), true);
        calls.append({ QString::fromLatin1(kDispatchKey), params });
        return calls;
    }
    // For Ctrl+C the typed text is empty, so the result is a rawKeyDown with key "c", code "KeyC",
    // virtual key 67 and modifiers 2, with no insertText after it.
    QJsonObject params = KeyParams(QStringLiteral("rawKeyDown"), dom, modifiers);
    if (event.isAutoRepeat())
        params.insert(QStringLiteral("autoRepeat"), true);
    calls.append({ QString::fromLatin1(kDispatchKey), params });
    // A dead key's composition or a key that types several characters.
    if (!text.isEmpty())
        calls.append(InsertTextCall(text));
    return calls;
}

CInputCall KeyReleaseCall(const QKeyEvent& event)
{
    // The key is worked out the same way as for the press, so the keyUp names the same key and
    // code; a release never carries text.
    const CDomKey dom = DomKeyOf(event.key(), event.modifiers(), TypedText(event));
    return { QString::fromLatin1(kDispatchKey), KeyParams(QStringLiteral("keyUp"), dom, event.modifiers()) };
}

CInputCall InsertTextCall(const QString& text)
{
    return { QString::fromLatin1(kInsertText), QJsonObject { { "text", text } } };
}

} // namespace Desktop
