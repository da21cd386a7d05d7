#pragma once

#include <QByteArray>
#include <QString>

namespace Sandbox {

// The picture of a site's security check: a code drawn as a PNG that a person can read (and a
// test can compare with the code the admin endpoint gives). Shared by every site that asks for
// such a check. The sandbox links Qt Core only, so the code is drawn with a small built-in
// font and written as a plain grey PNG through zlib.

// A new code of digits only, so that no glyph can be mistaken for another ("0"/"O", "1"/"I").
QString newCaptchaCode(int length = 6);

// The code drawn black on a light, speckled ground, four pixels per font dot. Characters other
// than the digits 0-9 are drawn as blanks. Never empty.
QByteArray captchaPng(const QString& code);

} // namespace Sandbox
