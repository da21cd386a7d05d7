// Feeds arbitrary bytes to the decoding and parsing that an imported policy file goes
// through, for each network (Facebook with app entries, so the app sections are read too).

#include "agent/policy/Settings.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Settings::CSettings settings;
    static bool prepared = false;
    if (!prepared) {
        settings.m_facebook.m_apps.push_back(
            Settings::CAppEntry { QStringLiteral("Some App"), {}, Settings::CBoolProp(0, 0) });
        prepared = true;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const kNetworks[] = { "Facebook", "LinkedIn", "Twitter", "Google+" };
    settings.m_orgName = QString::fromLatin1(kNetworks[size % 4]);
    settings.ImportPolicyBytes(bytes);
    // Whatever was applied must still build a document that reads back.
    settings.ApplyPolicyDocument(settings.BuildPolicyDocument());
    return 0;
}
