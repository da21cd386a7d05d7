/*
 * Normalises a text before value parsing: it is always trimmed and lower-cased, then each step
 * whose bit is set in steps runs in a fixed order. Example: " Tom And Jerry" with RemoveAndWord
 * gives "tomjerry".
 */
#include "agent/policy/TextCleanup.h"

namespace Settings {

QString CleanUpText(const QString& text, unsigned steps)
{
    QString cleaned = text.trimmed().toLower();
    // The word needs a blank on each side, so "andrew" and a leading "and " left after trimming
    // are not touched.
    if (steps & CleanupRemoveAndWord)
        cleaned.replace(QLatin1String(" and "), QString());
    if (steps & CleanupRemoveOrWord)
        cleaned.replace(QLatin1String(" or "), QString());
    if (steps & CleanupRemoveSpaces)
        cleaned.remove(QLatin1Char(' '));
    if (steps & CleanupRemoveAmpersandApostrophe) {
        cleaned.remove(QLatin1Char('&'));
        cleaned.remove(QLatin1Char('\''));
    }
    return cleaned;
}

} // namespace Settings
