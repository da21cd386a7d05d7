#pragma once

// How a function that answers with bool says why it failed: the sentence goes to the caller's
// error text when the caller asked for one, and the answer is false.
//   if (!file.open(QIODevice::ReadOnly))
//       return Common::Fail(error, QStringLiteral("cannot read %1").arg(path));

#include <QString>

namespace Common {

inline bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace Common
