/*
 * Keeps the name-to-property registry: Add names and files a property, Find looks one up, and
 * Reset resets each filed one.
 */
#include "agent/policy/BasicSiteSettings.h"

namespace Settings {

void CBasicSiteSettings::Reset()
{
    for (auto& [name, property] : m_properties)
        property->Reset();
}

IProperty* CBasicSiteSettings::Find(const QString& name) const
{
    const auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second;
}

void CBasicSiteSettings::Add(IProperty& property, const char* name, int writeOnly)
{
    property.m_name = QString::fromLatin1(name);
    property.m_writeOnly = writeOnly;
    // emplace keeps an existing entry, so a second property with the same name gets its name but
    // is not filed.
    m_properties.emplace(property.m_name, &property);
}

} // namespace Settings
