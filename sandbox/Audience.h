#pragma once

#include <QString>
#include <QStringList>

namespace Sandbox {

// Audience keys as the sandbox stores them. The pages show them as labels in the account's
// interface language; "public" and "everyone" are two labels of the widest audience, "only_me"
// and "no_one" two of the narrowest, as on the real site.
const QStringList& audienceKeys();
bool isAudienceKey(const QString& key);

// Interface languages offered per account: "en", "it", "fr", "de", "nl", "es", "pt".
const QStringList& interfaceLanguages();
bool isInterfaceLanguage(const QString& language);

// The label of an audience in a language (English for an unknown language or key).
QString audienceLabel(const QString& language, const QString& key);

} // namespace Sandbox
