// Policies from outside the registry: the built-in presets and the policy files the user
// imports and exports.

#include "agent/policy/Settings.h"

#include "agent/policy/PolicyDocument.h"
#include "agent/policy/PolicyFileCodec.h"
#include "agent/resources/AgentResources.h"

#include <QFile>

namespace Settings {

namespace {

bool readPreset(int presetId, QString* text)
{
    QByteArray bytes;
    // Presets come from the built-in resources by id. A preset that cannot be loaded makes both
    // LoadPreset and IsPreset return false.
    if (!AgentResources::Load(AgentResources::PolicyPresetPath(presetId), &bytes))
        return false;
    *text = DecodeAnsiText(bytes);
    return true;
}

} // namespace

bool CSettings::LoadPreset(int presetId)
{
    QString text;
    if (!readPreset(presetId, &text))
        return false;
    return ApplyPolicyDocument(text);
}

bool CSettings::IsPreset(int presetId) const
{
    QString text;
    pugi::xml_document document;
    if (!readPreset(presetId, &text) || !ParsePolicyDocument(text, &document))
        return false;
    // The preset is loaded into a fresh settings object of the current network, so the comparison
    // leaves the live values untouched.
    const std::unique_ptr<CBasicSiteSettings> preset = CreateSiteSettings(m_orgName);
    LoadPolicyFromDocument(document, *preset, nullptr);

    const PropertyMap& current = GetSiteSettings();
    // An empty property map never counts as matching a preset.
    if (current.empty())
        return false;
    for (const auto& [name, property] : current) {
        const IProperty* other = preset->Find(name);
        // A property fails when the preset lacks it, is of another kind, or has a different policy
        // value while both are defined.
        if (!other || !property->IsSameAs(*other))
            return false;
    }
    return true;
}

bool CSettings::ImportPolicyBytes(const QByteArray& bytes)
{
    // Both import paths share this check: empty or oversized input is refused before any decoding.
    if (bytes.isEmpty() || bytes.size() > kMaxPolicyFileBytes)
        return false;
    return ApplyPolicyDocument(DecodePolicyFile(bytes));
}

bool CSettings::ImportPolicy(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPolicyFileBytes)
        return false;
    // Read one byte past the limit so that a file that grew after the size check is refused too.
    return ImportPolicyBytes(file.read(kMaxPolicyFileBytes + 1));
}

bool CSettings::ExportPolicy(const QString& path) const
{
    // The old file is removed first so that NewOnly can create a fresh one. The open still fails
    // if a file reappears at path in between.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = EncodePolicyFile(BuildPolicyDocument());
    // Success needs every byte written and the flush to succeed.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace Settings
