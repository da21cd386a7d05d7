#pragma once

// Texts and control ids more than one of the small windows uses.

#include <QString>

namespace Editor {

// The results the callers compare with (the Win32 IDOK and IDCANCEL), and the control ids of
// the OK and Cancel buttons, which are the same numbers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// "Don't show this message again", with the typographic apostrophe the product uses.
inline constexpr int kIdDontShowAgain = 1203;
inline QString DontShowAgainText()
{
    return QStringLiteral("Don\u2019t show this message again");
}

} // namespace Editor
