// Writes the seed corpus of fuzz_policy_import: the policy files an import meets. The presets
// as the product ships them (8-bit text), each network's first preset as the policy export
// writes it (UTF-16 little-endian), and a Facebook policy with app sections, exported and
// also saved as 8-bit text (UTF-8 with a byte-order mark, Windows-1252), as an editor that
// re-saves an exported file leaves it.
//
// usage: fuzz_policy_import_corpus OUTPUT_FOLDER

#include "fuzz/CorpusWriter.h"
#include "fuzz/policy/PolicyFuzzApps.h"

#include "agent/accounts/Networks.h"
#include "agent/policy/PolicyDocument.h"
#include "agent/policy/PolicyFileCodec.h"
#include "agent/policy/PolicyXml.h"
#include "agent/policy/Settings.h"
#include "agent/resources/AgentResources.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

const char kProgram[] = "fuzz_policy_import_corpus";

// Helpers return fail(...) directly, so whatever it returns becomes their result.
bool fail(const QString& text)
{
    return FuzzCorpus::Fail(kProgram, text);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    return FuzzCorpus::WriteSeed(kProgram, path, bytes);
}

// The network whose settings find the most of their elements in the preset's "General".
QString networkOfPreset(const QByteArray& bytes)
{
    // Presets ship as 8-bit text, so they are decoded that way; a preset that does not parse
    // yields an empty name, which run reports as an error.
    pugi::xml_document document;
    if (!Settings::ParsePolicyDocument(Settings::DecodeAnsiText(bytes), &document))
        return QString();
    QString best;
    int bestCount = 0;
    // Each network's property names are looked up in the General section. The strict comparison
    // keeps the earliest network among ties and leaves the result empty when no network finds any
    // element.
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const QString network = Networks::Name(i);
        const std::unique_ptr<Settings::CBasicSiteSettings> settings = Settings::CreateSiteSettings(network);
        int count = 0;
        for (const auto& [name, property] : settings->Properties()) {
            QString text;
            if (Settings::PolicyXml::ReadElementText(document, QString::fromLatin1(Settings::kGeneralSection), name, &text))
                ++count;
        }
        if (count > bestCount) {
            best = network;
            bestCount = count;
        }
    }
    return best;
}

bool exportPreset(const QString& folder, int presetId, const QString& network)
{
    Settings::CSettings settings;
    settings.m_orgName = network;
    if (!settings.LoadPreset(presetId))
        return fail(QStringLiteral("the preset %1 does not load").arg(presetId));
    // The name is preset-<id>-export followed by the network's own policy extension.
    const QString path = QDir(folder).filePath(
        QStringLiteral("preset-%1-export%2").arg(presetId).arg(Settings::CSettings::GetPolicyExtension(network)));
    // The || makes an export failure report itself and return what fail returns.
    return settings.ExportPolicy(path) || fail(QStringLiteral("cannot export to %1").arg(path));
}

bool writeFacebookWithApps(const QString& folder, int presetId)
{
    Settings::CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    // AddApps runs before LoadPreset, so the two entries indexed below exist.
    PolicyFuzz::AddApps(settings.m_facebook);
    if (!settings.LoadPreset(presetId))
        return fail(QStringLiteral("the preset %1 does not load").arg(presetId));
    // The two apps get different visibility values and the first also gets its flag set, so the
    // exported app sections carry values of their own.
    Settings::CAppEntry& first = settings.m_facebook.m_apps[0];
    first.m_ECanSee.m_policy = first.m_ECanSee.Parse(QStringLiteral("Friends"));
    first.m_FNonrequired.m_policy = 1;
    Settings::CAppEntry& second = settings.m_facebook.m_apps[1];
    second.m_ECanSee.m_policy = second.m_ECanSee.Parse(QStringLiteral("Only Me"));

    const QDir dir(folder);
    if (!settings.ExportPolicy(dir.filePath(QStringLiteral("facebook-apps-export.fbpolicy"))))
        return fail(QStringLiteral("cannot export the Facebook policy with apps"));
    const QString text = settings.BuildPolicyDocument();
    // EF BB BF is the UTF-8 byte-order mark. toLatin1 writes é and ö as the single bytes E9 and
    // F6, which Windows-1252 reads the same way, so the non-ASCII app name survives in that file.
    return writeFile(dir.filePath(QStringLiteral("facebook-apps-utf8-bom.fbpolicy")),
               QByteArray("\xEF\xBB\xBF") + text.toUtf8())
        && writeFile(dir.filePath(QStringLiteral("facebook-apps-cp1252.fbpolicy")), text.toLatin1());
}

bool run(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    // The preset folder below is a resource path, so the resources must be registered before it is
    // listed.
    AgentResources::EnsureRegistered();
    QList<int> presetIds;
    // Each resource file name is read as a preset id; a name that is not a number gives 0.
    for (const QString& entry : QDir(QStringLiteral(":/policy")).entryList(QDir::Files))
        presetIds.append(entry.toInt());
    // Sorting makes the first preset met for each network the one with the lowest id.
    std::sort(presetIds.begin(), presetIds.end());
    if (presetIds.isEmpty())
        return fail(QStringLiteral("no presets in the agent's resources"));

    // Each network is exported only once, from its first preset, and the Facebook file with apps
    // is written at that same point.
    QSet<QString> exported;
    for (int id : presetIds) {
        QByteArray bytes;
        if (!AgentResources::Load(AgentResources::PolicyPresetPath(id), &bytes))
            return fail(QStringLiteral("the preset %1 cannot be read").arg(id));
        const QString network = networkOfPreset(bytes);
        if (network.isEmpty())
            return fail(QStringLiteral("the preset %1 is no network's policy").arg(id));
        // The raw preset is written before the network check, so every preset becomes a seed even
        // when its network was exported already.
        if (!writeFile(QDir(folder).filePath(QStringLiteral("preset-%1.xml").arg(id)), bytes))
            return false;
        if (exported.contains(network))
            continue;
        exported.insert(network);
        if (!exportPreset(folder, id, network))
            return false;
        if (network == QLatin1String("Facebook") && !writeFacebookWithApps(folder, id))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return FuzzCorpus::Usage(kProgram);
    return run(FuzzCorpus::OutputFolder(argv[1])) ? 0 : 1;
}
