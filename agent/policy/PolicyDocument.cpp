/*
 * Turns site settings into a "Policy" XML document and reads stored and policy values back out of
 * one. BuildPolicyDocument writes every registered property into the "General" section and, for
 * Facebook, one section per app. The Load functions walk the same properties and fill them from a
 * parsed document, with app entries falling back to defaults held in "General". Text leaves as a
 * QString headed by a declaration naming "Unicode", while pugixml itself writes and reads UTF-8.
 */
#include "agent/policy/PolicyDocument.h"

#include "agent/policy/FacebookSettings.h"

#include <string>
#include <string_view>

namespace Settings {

namespace {

// kGeneralSection is a char string; this QString copy is the section argument that Save and the
// Load calls take.
const QString kGeneral = QString::fromLatin1(kGeneralSection);

// Collects the serialised text; pugixml writes UTF-8 here.
class StringWriter : public pugi::xml_writer {
public:
    // Appends each chunk pugixml hands over, so after save m_text holds the whole serialised
    // output.
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }
    std::string m_text;
};

// Loads one property of an app entry from the app's section, falling back to the element of
// "General" that holds the default for apps.
template <typename Load>
void loadWithFallback(const Load& load, const QString& section, const char* name, const char* fallback)
{
    // The fallback element is read only when loading from the app's own section reports failure.
    // For example, an app whose ECanSee load fails takes EDefWhoCanSeeApps from "General".
    if (!load(section, QString::fromLatin1(name)))
        load(kGeneral, QString::fromLatin1(fallback));
}

} // namespace

QString PolicyDeclaration()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>");
}

bool ParsePolicyDocument(const QString& text, pugi::xml_document* document)
{
    // Every false return comes after a reset, so a failed parse leaves an empty document, never
    // the previous content.
    document->reset();
    if (text.isEmpty())
        return false;
    const QByteArray utf8 = text.toUtf8();
    // The text is already decoded: the declaration's encoding name (e.g. "Unicode") says how
    // the bytes were stored, not how they are now.
    const pugi::xml_parse_result result = document->load_buffer(
        utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    // Rejects text that fails to parse, has no root element, or has a root not named "Policy".
    if (!result || !document->document_element() || std::string_view(document->document_element().name()) != "Policy") {
        document->reset();
        return false;
    }
    return true;
}

QString BuildPolicyDocument(const CBasicSiteSettings& settings, const CFacebookSettings* facebook)
{
    pugi::xml_document document;
    // Creates the Policy root with an empty General child; every registered property is then saved
    // into General under its name.
    document.append_child("Policy").append_child(kGeneralSection);

    for (const auto& [name, property] : settings.Properties())
        property->Save(document, kGeneral, name);

    if (facebook) {
        pugi::xml_node policy = document.child("Policy");
        for (const CAppEntry& app : facebook->m_apps) {
            const QString section = app.SectionName();
            // A name that cannot be an element name would make the whole document unreadable;
            // such an app keeps the defaults of "General" instead.
            if (!PolicyXml::IsValidElementName(section))
                continue;
            // The app's section element is appended before the two Save calls name it as their
            // section.
            policy.append_child(PolicyXml::ToUtf8(section).c_str());
            app.m_ECanSee.Save(document, section, QStringLiteral("ECanSee"));
            app.m_FNonrequired.Save(document, section, QStringLiteral("FNonrequired"));
        }
    }

    StringWriter writer;
    // format_raw writes no indentation, and format_no_declaration leaves out pugixml's own
    // declaration because PolicyDeclaration supplies one.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The result is the declaration, a CRLF, the XML converted from UTF-8, and a trailing CRLF.
    return PolicyDeclaration() + QStringLiteral("\r\n") + QString::fromStdString(writer.m_text)
        + QStringLiteral("\r\n");
}

void LoadStoredFromDocument(
    const pugi::xml_document& document, CBasicSiteSettings& settings, CFacebookSettings* facebook)
{
    // Stored values of every registered property come from General; app entries then read their
    // own sections with fallback.
    for (const auto& [name, property] : settings.Properties())
        property->LoadStored(document, kGeneral, name);
    if (!facebook)
        return;
    for (CAppEntry& app : facebook->m_apps)
        LoadAppStoredFromDocument(document, app);
}

void LoadAppStoredFromDocument(const pugi::xml_document& document, CAppEntry& app)
{
    const QString section = app.SectionName();
    // Uses the same section and fallback names as LoadPolicyFromDocument, so stored and policy
    // reads for an app look in the same places.
    loadWithFallback([&](const QString& s, const QString& n) { return app.m_ECanSee.LoadStored(document, s, n); },
        section, "ECanSee", "EDefWhoCanSeeApps");
    loadWithFallback([&](const QString& s, const QString& n) { return app.m_FNonrequired.LoadStored(document, s, n); },
        section, "FNonrequired", "FDefRemoveNonrequired");
}

void LoadPolicyFromDocument(
    const pugi::xml_document& document, CBasicSiteSettings& settings, CFacebookSettings* facebook)
{
    // Same shape as LoadStoredFromDocument but fills policy values. For apps it repeats the
    // fallback inline, because LoadAppStoredFromDocument loads only stored values.
    for (const auto& [name, property] : settings.Properties())
        property->LoadPolicy(document, kGeneral, name);
    if (!facebook)
        return;
    for (CAppEntry& app : facebook->m_apps) {
        const QString section = app.SectionName();
        loadWithFallback([&](const QString& s, const QString& n) { return app.m_ECanSee.LoadPolicy(document, s, n); },
            section, "ECanSee", "EDefWhoCanSeeApps");
        loadWithFallback(
            [&](const QString& s, const QString& n) { return app.m_FNonrequired.LoadPolicy(document, s, n); }, section,
            "FNonrequired", "FDefRemoveNonrequired");
    }
}

} // namespace Settings
